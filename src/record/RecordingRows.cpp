/*
 * Rows get consecutive numbers after m_last, written back into each reading: a last row of 7 gives
 * 8, then 9.
 */
#include "record/RecordingRows.h"

QByteArray RecordingRows::Row(RecordedReading &reading) {
    reading.sequence = ++m_last;
    return CsvRecord(ReadingFields(reading, m_format));
}

QByteArray RecordingRows::Rows(QList<RecordedReading> &readings) {
    QByteArray rows;
    for (RecordedReading &reading : readings)
        rows += Row(reading);
    return rows;
}
