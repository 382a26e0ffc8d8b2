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
    const auto line = [&](QByteArrayView text) {
        if (text.startsWith('#'))
            ReadHeaderLine(text);
        switch (ParseRecordingLine(text.toByteArray(), Series(), reading)) {
        case RecordingLine::Reading:
            readings << reading;
            break;
        case RecordingLine::Damaged:
            ++m_damaged;
            break;
        case RecordingLine::Nothing:
            break;
        }
    };
    m_lines.Feed(bytes, line, [this] { ++m_damaged; });
    return readings;
}

void RecordingReader::ReadHeaderLine(QByteArrayView line) {
    const QString text = QString::fromUtf8(line.sliced(1)).trimmed();
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon > 0)
        m_header.insert(text.left(colon), text.mid(colon + 2));
}

bool RecordingReader::Series() const {
    return m_header.contains(DelayName);
}

PlotThresholds RecordingReader::Thresholds() const {
    const auto threshold = [this](const QString &name) -> std::optional<double> {
        const QString value = HeaderValue(name);
        if (!value.endsWith(On))
            return std::nullopt;
        return LeadingNumber(value.chopped(On.size()));
    };
    return {threshold(QStringLiteral("maximum")), threshold(QStringLiteral("minimum"))};
}
