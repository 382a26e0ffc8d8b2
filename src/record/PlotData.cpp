/*
 * Append takes one step per structure for each recorded reading. An overload goes to the kept
 * times, other readings without a value are dropped, and a value goes to its unit's kept readings,
 * statistics and curve, and to the marked curve when it has a mark. Units are created on their
 * first value, in that order. Clear resets everything by assigning a fresh object.
 */
#include "record/PlotData.h"

#include "common/NumberText.h"
#include "link/Reading.h"

#include <algorithm>

namespace {

// The list line's number after its TAB; -1 when it has none.
int PlaceOf(const QString &listLine) {
    const qsizetype tab = listLine.indexOf(QLatin1Char('\t'));
    // The text after the first TAB goes to LeadingNumber; a line without a TAB gives -1.
    return tab < 0 ? -1 : int(LeadingNumber(listLine.mid(tab + 1)));
}

} // namespace

double PlotTime(const RecordedReading &reading) {
    return double(reading.time.toMSecsSinceEpoch());
}

void PlotData::Append(const RecordedReading &reading) {
    const double time = PlotTime(reading);
    if (!reading.value) {
        // A reply that is no reading is neither a value nor an overload: nothing to draw.
        if (ReadingInterpreter::IsOverload(reading.reading))
            m_overloadTimes.Add(time);
        return;
    }
    qsizetype index = UnitIndex(reading.unit);
    if (index < 0) {
        index = m_units.size();
        m_units.append(UnitSeries());
        m_units.last().unit = reading.unit;
        // The time range starts at the first reading, so later min and max compare against real
        // times.
        m_units.last().times = {time, time};
    }
    UnitSeries &series = m_units[index];
    const PlotReading point{time, *reading.value, PlaceOf(reading.listLine), MarkSign(reading.mark),
                            reading.series};
    series.readings.Add(point);
    series.statistics.Add(point.value, point.mark);
    series.curve.Add(QPointF(time, point.value));
    if (point.mark)
        series.marked.Add(QPointF(time, point.value));
    series.times = {std::min(series.times.low, time), std::max(series.times.high, time)};
    // Only a reading with a value sets the latest unit.
    m_latestUnit = reading.unit;
}

void PlotData::Clear() {
    *this = PlotData();
}

qsizetype PlotData::UnitIndex(const QString &unit) const {
    const auto found =
        std::find_if(m_units.cbegin(), m_units.cend(),
                     [&unit](const UnitSeries &series) { return series.unit == unit; });
    return found == m_units.cend() ? -1 : found - m_units.cbegin();
}
