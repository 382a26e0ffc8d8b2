/*
 * Splits fed bytes into complete lines and turns each into a reading, counting damaged lines as it
 * goes. Lines starting with "#" also fill the early-format header map, then are parsed like any
 * other line. Each reading is marked as taken by a series or not, from the fact range its number
 * falls in. Fact lookups prefer the last range set by SetFacts over the header map.
 */
#include "record/RecordingReader.h"

#include "common/NumberText.h"
#include "record/CsvText.h"

namespace {

const QString DelayName = QStringLiteral("delay s");
const QString On = QStringLiteral(" (on)");

} // namespace

QList<RecordedReading> RecordingReader::Feed(QByteArrayView bytes) {
    QList<RecordedReading> readings;
    RecordedReading reading;
    // The lambda fills the one reading for each line, and the list keeps a copy of every parsed
    // reading.
    const auto line = [&](QByteArrayView text) {
        if (text.startsWith('#'))
            ReadHeaderLine(text);
        switch (ParseRecordingLine(text.toByteArray(), false, reading)) {
        case RecordingLine::Reading:
            reading.series = SeriesRow(reading);
            readings << reading;
            break;
        case RecordingLine::Damaged:
            ++m_damaged;
            break;
        case RecordingLine::Nothing:
            break;
        }
    };
    // The second callback runs for a line the splitter gives up on as too long, which counts as
    // damaged.
    m_lines.Feed(bytes, line, [this] { ++m_damaged; });
    return readings;
}

void RecordingReader::ReadHeaderLine(QByteArrayView line) {
    const QString text = QString::fromUtf8(line.sliced(1)).trimmed();
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    // A line with no name before ": " is ignored; "# delay s: 2" stores "delay s" as "2".
    if (colon > 0)
        m_header.insert(text.left(colon), text.mid(colon + 2));
}

QString RecordingReader::Fact(const QString &name) const {
    if (!m_facts.isEmpty())
        return FactValue(m_facts.last().facts, name);
    return m_header.value(name);
}

bool RecordingReader::Series() const {
    return !Fact(DelayName).isEmpty();
}

bool RecordingReader::SeriesRow(const RecordedReading &reading) const {
    // A row outside every range (an early file) is a series row when its header names a delay.
    if (const FactRange *range = RangeOf(m_facts, reading.sequence))
        return !FactValue(range->facts, DelayName).isEmpty();
    return m_header.contains(DelayName);
}

PlotThresholds RecordingReader::Thresholds() const {
    const auto threshold = [this](const QString &name) -> std::optional<double> {
        const QString value = Fact(name);
        // A threshold is on only when its value ends in " (on)", as in "3.5 (on)".
        if (!value.endsWith(On))
            return std::nullopt;
        return LeadingNumber(value.chopped(On.size()));
    };
    return {threshold(QStringLiteral("maximum")), threshold(QStringLiteral("minimum"))};
}
