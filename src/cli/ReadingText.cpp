/*
 * Turns a RecordedReading or the instrument's codes into text: readable lines built from its
 * value, sequence, time and mark, or compact JSON built from the objects ReadingJson and
 * InstrumentCodes supply. ReadableLogLine reuses ReadableValue, and every JSON writer goes through
 * Line.
 */
#include "cli/ReadingText.h"

#include "link/Reading.h"
#include "publish/ReadingJson.h"
#include "record/CsvText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Compact JSON holds no line breaks, so each object prints as exactly one line.
QString Line(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString RangeMeaning(qint16 range) {
    // Codes above 10 mean autoranging, so 13 gives "autoranging, range 3"; 1 to 10 is a manual
    // range, and 0 or below gives an empty meaning.
    if (range > 10)
        return QStringLiteral("autoranging, range %1").arg(range - 10);
    if (range > 0)
        return QStringLiteral("manual range %1").arg(range);
    return QString();
}

} // namespace

QString ReadableValue(const RecordedReading &reading) {
    switch (ReadingInterpreter::FormOf(reading.reading)) {
    case ReadingForm::Overload:
        return reading.reading.trimmed() + QStringLiteral(" (overload)");
    case ReadingForm::NotAReading:
        // Quoted: blanks or nothing at all are part of what came.
        return QLatin1Char('"') + reading.reading + QStringLiteral("\" (") + NotAReadingMark +
               QLatin1Char(')');
    case ReadingForm::Reading:
        break;
    }
    // The recordings' own number text: a dot, up to 15 significant digits.
    const QString value = PortableNumber(reading.value.value_or(0));
    return reading.unit.isEmpty() ? value : value + QLatin1Char(' ') + reading.unit;
}

QString ReadableLogLine(const RecordedReading &row) {
    const QString start = QString::number(row.sequence) + QStringLiteral("  ") +
                          IsoTimeWithOffset(row.time) + QStringLiteral("  ");
    const QString mark = row.mark.trimmed();
    // A reply that is no reading prints quoted; an empty reading with a mark is a failed one,
    // whose mark holds its error.
    if (mark == NotAReadingMark)
        return start + ReadableValue(row);
    if (row.reading.isEmpty())
        return start + QStringLiteral("no reading: ") + mark;
    return start + ReadableValue(row) + (mark.isEmpty() ? QString() : QStringLiteral("  ") + mark);
}

QString JsonReading(const RecordedReading &reading) {
    return Line(ReadingObject(reading));
}

QString JsonLogRow(const RecordedReading &row) {
    // The broker's message of the row is this object too.
    return Line(LogRowObject(row));
}

QString ReadableState(const InstrumentCodes &codes) {
    const QList<std::tuple<QString, qint16, QString>> lines = {
        {QStringLiteral("function"), codes.FunctionCode, codes.FunctionName()},
        {QStringLiteral("mode"), codes.ModeCode, codes.ModeName()},
        {QStringLiteral("beep"), codes.BeepCode, codes.BeepName()},
        {QStringLiteral("range"), codes.RangeCode, RangeMeaning(codes.RangeCode)},
        {QStringLiteral("display"), codes.DisplayCode, codes.DisplayName()}};
    QStringList text;
    // The name is left-aligned in 8 columns and the code right-aligned in 2; trimming drops the
    // trailing blanks an empty meaning leaves.
    for (const auto &[name, code, meaning] : lines) {
        // 0 is a reply that was not recognised, or a query that did not run.
        text << QStringLiteral("%1 %2 %3")
                    .arg(name, -8)
                    .arg(code, 2)
                    .arg(code == 0 ? QStringLiteral("unknown") : meaning)
                    .trimmed();
    }
    return text.join(QLatin1Char('\n'));
}

QString JsonState(const InstrumentCodes &codes) {
    return Line(QJsonObject::fromVariantMap(codes.CodesAndNames()));
}
