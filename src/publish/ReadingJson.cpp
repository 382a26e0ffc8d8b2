/*
 * Builds the JSON object for a reading and, adding seq and the trimmed mark, for a log row.
 */
#include "publish/ReadingJson.h"

#include "link/Reading.h"
#include "record/CsvText.h"

#include <cmath>

QJsonObject ReadingObject(const RecordedReading &reading) {
    // An absent value, NaN or infinity becomes JSON null, as JSON has no number for them.
    const bool number = reading.value && std::isfinite(*reading.value);
    return {{QStringLiteral("time"), IsoTimeWithOffset(reading.time)},
            {QStringLiteral("value"), number ? QJsonValue(*reading.value) : QJsonValue()},
            {QStringLiteral("unit"), reading.unit},
            {QStringLiteral("reading"), reading.reading},
            {QStringLiteral("overload"), ReadingInterpreter::IsOverload(reading.reading)}};
}

QJsonObject LogRowObject(const RecordedReading &row) {
    QJsonObject object = ReadingObject(row);
    object.insert(QStringLiteral("seq"), row.sequence);
    object.insert(QStringLiteral("mark"), row.mark.trimmed());
    return object;
}
