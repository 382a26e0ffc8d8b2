// The one writer of a recording's rows, for the window's recorder, the command line's log and
// the export alike: each reading numbered on from the file's last row, in the file's own columns.
#pragma once

#include "record/CsvText.h"
#include "record/RecordedReading.h"
#include "record/RecordingResume.h"

#include <QByteArray>
#include <QList>

class RecordingRows {
public:
    // A new file: the current columns, numbers from 1.
    RecordingRows() = default;
    // A file that goes on: its own columns, numbers on from its last row.
    explicit RecordingRows(const RecordingResume &resumed)
        : m_format(resumed.format)
        , m_last(resumed.lastSequence) {}

    RecordingFormat Format() const { return m_format; }
    // The header row that a new file of these columns begins with.
    QByteArray Header() const { return CsvRecord(ReadingColumns(m_format)); }
    // The number the next row takes.
    qint64 Next() const { return m_last + 1; }
    // The number of the last row given.
    qint64 Last() const { return m_last; }

    // Numbers the reading (its sequence) and gives its row, CR LF ended.
    QByteArray Row(RecordedReading &reading);
    // The rows of readings, numbered one after the other; the readings keep their numbers.
    QByteArray Rows(QList<RecordedReading> &readings);

private:
    RecordingFormat m_format = RecordingFormat::Current;
    qint64 m_last = 0;
};
