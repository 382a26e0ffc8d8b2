/*
 * Gathers the statistics shown for a unit, either within the view's time and value ranges or over
 * all its readings. The overloads counted over the same span are added, and StatisticsTexts
 * formats the result for display. The total is always the whole series' count, so a view's count
 * can read as a part of it.
 */
#include "record/ViewStatistics.h"

#include "record/SiText.h"

namespace {

// Means are written to six significant digits and deviations to three, while minimum and maximum
// keep every digit a reading has.
constexpr int MeanDigits = 6;
constexpr int DeviationDigits = 3;

} // namespace

ViewStatistics StatisticsInView(const UnitSeries &series, const KeptTimes &overloadTimes,
                                const PlotRange &time, const PlotRange &value) {
    ViewStatistics statistics;
    statistics.total = int(series.readings.Count());
    statistics.inView = series.readings.StatisticsWithin(time, value);
    statistics.inView.AddOverloads(overloadTimes.CountWithin(time));
    return statistics;
}

ViewStatistics StatisticsOfAll(const UnitSeries &series, const KeptTimes &overloadTimes) {
    ViewStatistics statistics{series.statistics, int(series.readings.Count())};
    statistics.inView.AddOverloads(overloadTimes.Count());
    return statistics;
}

QStringList StatisticsTexts(const ViewStatistics &statistics, const QString &unit) {
    const ReadingStatistics &values = statistics.inView;
    const int count = values.Count();
    const QString countText =
        count == statistics.total
            ? QString::number(count)
            : QString::number(count) + QStringLiteral(" of ") + QString::number(statistics.total);
    const auto text = [&](double value, int digits) {
        return count == 0 ? QString() : SiText(value, unit, digits);
    };
    // With no readings counted, minimum, maximum, mean and deviation are empty texts while the
    // counts still show, e.g. 0 of 120.
    return {countText,
            count == 0 ? QString() : SiReadingText(values.Minimum(), unit),
            count == 0 ? QString() : SiReadingText(values.Maximum(), unit),
            text(values.Mean(), MeanDigits),
            text(values.StandardDeviation(), DeviationDigits),
            QString::number(values.AboveMaximum()),
            QString::number(values.BelowMinimum()),
            QString::number(values.Overloads())};
}
