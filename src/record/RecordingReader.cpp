#include "RecordingReader.h"

#include "CsvText.h"
#include "NumberText.h"

namespace {

const QString DelayName = QStringLiteral("delay s");
const QString On = QStringLiteral(" (on)");

} // namespace

QList<RecordedReading> RecordingReader::Feed(const QByteArray &bytes) {
    QList<RecordedReading> readings;
    m_pending += bytes;
    const qsizetype end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return readings;
    RecordedReading reading;
    for (const QByteArray &line : m_pending.left(end).split('\n')) {
        if (line.startsWith('#'))
            ReadHeaderLine(line);
        switch (ParseRecordingLine(line, Series(), reading)) {
        case RecordingLine::Reading:
            readings << reading;
            break;
        case RecordingLine::Damaged:
            ++m_damaged;
            break;
        case RecordingLine::Nothing:
            break;
        }
    }
    m_pending.remove(0, end + 1);
    return readings;
}

void RecordingReader::ReadHeaderLine(const QByteArray &line) {
    const QString text = QString::fromUtf8(line.mid(1)).trimmed();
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
