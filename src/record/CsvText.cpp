/*
 * Turns readings into CSV records and back. ReadingFields and CsvRecord build a row, and CsvField
 * quotes a field only when it needs quotes. ParseRecordingLine splits a line with ParseCsvRecord,
 * skips blank lines, "#" lines and either header row, and rebuilds the reading with
 * ReadingFromFields. ParseReadings runs it over each LF-separated line of a text. Numbers are
 * written and read through the C locale, so a dot separates decimals whatever the user's locale.
 */
#include "record/CsvText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reads through the C locale, the counterpart of PortableNumber; when ok comes back false there is
// no value.
std::optional<double> PortableToDouble(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString CsvField(const QString &field) {
    // TAB and blanks at either end are quoted too, so that no importer trims or splits them.
    static const QString special = QStringLiteral(",\"\r\n\t");
    // Example: a"b is quoted and its quote doubled, giving "a""b"; a field with a comma, CR, LF or
    // TAB is quoted as it is.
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
    // Example: an offset of -5400 seconds gives 90 minutes and the suffix -01:30. The sign is
    // taken before abs, so a zero offset writes +00:00.
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString PortableNumber(double value) {
    return QString::number(value, 'g', 15);
}

const QStringList &ReadingColumns(RecordingFormat format) {
    static const QStringList early = {QStringLiteral("time"), QStringLiteral("seconds"),
                                      QStringLiteral("line"), QStringLiteral("value"),
                                      QStringLiteral("unit"), QStringLiteral("reading"),
                                      QStringLiteral("mark")};
    // The current format adds list after the early seven columns, so the early columns keep their
    // positions.
    static const QStringList current = early + QStringList{QStringLiteral("list")};
    return format == RecordingFormat::Early ? early : current;
}

std::optional<qint64> RowNumber(QStringView text) {
    // Only ASCII digits count, so a sign, a blank or an empty text gives no number.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool fits = false;
    const qint64 number = text.toLongLong(&fits);
    // Digits that overflow qint64 give its maximum rather than no number, so such a row still
    // reads as numbered.
    return fits ? number : std::numeric_limits<qint64>::max();
}

QByteArray CsvRecord(const QStringList &fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << CsvField(field);
    // Fields are joined with commas, and each record ends in CR LF.
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

std::optional<QStringList> ParseCsvRecord(const QString &line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    // One pass with a quoted flag. Inside quotes, a doubled quote adds one quote and a single
    // quote closes the quotes; outside them, a comma ends the field. Example: "a""b",c gives a"b
    // and c.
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
            // Text after a closing quote, as in "a"b, breaks the record.
            if (fieldWasQuoted)
                return std::nullopt;
            field += c;
        }
    }
    // An unclosed quote at the end of the line breaks the record. An empty line gives one empty
    // field.
    if (quoted)
        return std::nullopt;
    // The last field has no comma after it, so it is added here.
    fields << field;
    return fields;
}

QStringList ReadingFields(const RecordedReading &reading, RecordingFormat format) {
    QStringList fields = {IsoTimeWithOffset(reading.time),
                          QString::number(reading.seconds, 'f', 3),
                          QString::number(reading.sequence),
                          reading.value ? PortableNumber(*reading.value) : QString(),
                          reading.unit,
                          reading.reading,
                          reading.mark.trimmed()};
    if (format == RecordingFormat::Current)
        fields << reading.listLine;
    return fields;
}

std::optional<RecordedReading> ReadingFromFields(const QStringList &fields, bool series) {
    // The field count picks the format: seven fields for an early row, eight for a current one.
    // Any other count gives no reading.
    const bool early = fields.size() == ReadingColumns(RecordingFormat::Early).size();
    if (!early && fields.size() != ReadingColumns().size())
        return std::nullopt;
    RecordedReading reading;
    reading.time = QDateTime::fromString(fields.at(0), Qt::ISODateWithMs);
    const std::optional<double> seconds = PortableToDouble(fields.at(1));
    if (!reading.time.isValid() || !seconds)
        return std::nullopt;
    reading.seconds = *seconds;
    // A line text that is not digits gives sequence 0.
    reading.sequence = RowNumber(fields.at(2)).value_or(0);
    // An early row keeps its line column as the list text, because early files held either a
    // number or a list text there.
    reading.listLine = early ? fields.at(2) : fields.at(7);
    // An empty value field means a reading without a value; a non-empty one that fails to parse
    // makes the row damaged.
    if (!fields.at(3).isEmpty()) {
        reading.value = PortableToDouble(fields.at(3));
        if (!reading.value)
            return std::nullopt;
    }
    reading.unit = fields.at(4);
    reading.reading = fields.at(5);
    const QString mark = fields.at(6);
    // Only an empty mark, "+" or "-" is accepted.
    if (!mark.isEmpty() && mark != QLatin1String("+") && mark != QLatin1String("-"))
        return std::nullopt;
    reading.mark = mark.isEmpty() ? QString() : QLatin1Char(' ') + mark;
    reading.series = series;
    return reading;
}

RecordingLine ParseRecordingLine(QByteArray line, bool series, RecordedReading &reading) {
    // Lines split on LF may keep the CR of a CR LF ending.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.startsWith('#'))
        return RecordingLine::Nothing;
    const std::optional<QStringList> fields = ParseCsvRecord(QString::fromUtf8(line));
    // A header row, current or early, is skipped rather than read as damaged.
    if (fields &&
        (*fields == ReadingColumns() || *fields == ReadingColumns(RecordingFormat::Early)))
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
    // `reading` is overwritten only when a line holds a reading, so it is appended only then.
    for (const QByteArray &line : text.split('\n')) {
        if (ParseRecordingLine(line, series, reading) == RecordingLine::Reading)
            readings << reading;
    }
    return readings;
}
