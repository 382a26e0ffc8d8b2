#include "record/CsvText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Numbers for other programs: a dot, no group separators, 15 significant digits (all that a
// decimal text carries through a double), whatever the user's locale.
QString PortableNumber(double value) {
    return QString::number(value, 'g', 15);
}

std::optional<double> PortableToDouble(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString CsvField(const QString &field) {
    // TAB and blanks at either end are quoted too, so that no importer trims or splits them.
    static const QString special = QStringLiteral(",\"\r\n\t");
    const bool needsQuotes =
        std::any_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }) ||
        field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
    if (!needsQuotes)
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString IsoTimeWithOffset(const QDateTime &time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

const QStringList &ReadingColumns() {
    static const QStringList columns = {QStringLiteral("time"), QStringLiteral("seconds"),
                                        QStringLiteral("line"), QStringLiteral("value"),
                                        QStringLiteral("unit"), QStringLiteral("reading"),
                                        QStringLiteral("mark")};
    return columns;
}

QByteArray CsvRecord(const QStringList &fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

std::optional<QStringList> ParseCsvRecord(const QString &line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            fieldWasQuoted = false;
        } else if (c == QLatin1Char('"')) {
            // A quote opens a field only at its start.
            if (!field.isEmpty() || fieldWasQuoted)
                return std::nullopt;
            quoted = true;
            fieldWasQuoted = true;
        } else {
            if (fieldWasQuoted)
                return std::nullopt;
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    fields << field;
    return fields;
}

QStringList ReadingFields(const RecordedReading &reading) {
    return {IsoTimeWithOffset(reading.time),
            QString::number(reading.seconds, 'f', 3),
            reading.listLine,
            reading.value ? PortableNumber(*reading.value) : QString(),
            reading.unit,
            reading.reading,
            reading.mark.trimmed()};
}

std::optional<RecordedReading> ReadingFromFields(const QStringList &fields, bool series) {
    if (fields.size() != ReadingColumns().size())
        return std::nullopt;
    RecordedReading reading;
    reading.time = QDateTime::fromString(fields.at(0), Qt::ISODateWithMs);
    const std::optional<double> seconds = PortableToDouble(fields.at(1));
    if (!reading.time.isValid() || !seconds)
        return std::nullopt;
    reading.seconds = *seconds;
    reading.listLine = fields.at(2);
    if (!fields.at(3).isEmpty()) {
        reading.value = PortableToDouble(fields.at(3));
        if (!reading.value)
            return std::nullopt;
    }
    reading.unit = fields.at(4);
    reading.reading = fields.at(5);
    const QString mark = fields.at(6);
    if (!mark.isEmpty() && mark != QLatin1String("+") && mark != QLatin1String("-"))
        return std::nullopt;
    reading.mark = mark.isEmpty() ? QString() : QLatin1Char(' ') + mark;
    reading.series = series;
    return reading;
}

RecordingLine ParseRecordingLine(QByteArray line, bool series, RecordedReading &reading) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.startsWith('#'))
        return RecordingLine::Nothing;
    const std::optional<QStringList> fields = ParseCsvRecord(QString::fromUtf8(line));
    if (fields && *fields == ReadingColumns())
        return RecordingLine::Nothing;
    const std::optional<RecordedReading> parsed =
        fields ? ReadingFromFields(*fields, series) : std::nullopt;
    if (!parsed)
        return RecordingLine::Damaged;
    reading = *parsed;
    return RecordingLine::Reading;
}

QList<RecordedReading> ParseReadings(const QByteArray &text, bool series) {
    QList<RecordedReading> readings;
    RecordedReading reading;
    for (const QByteArray &line : text.split('\n')) {
        if (ParseRecordingLine(line, series, reading) == RecordingLine::Reading)
            readings << reading;
    }
    return readings;
}
