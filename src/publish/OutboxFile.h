// The rows of one recording still to go to the broker: read from the acknowledged position on,
// complete lines only (a line still being written waits for its end), through the recordings'
// own parser; the position moves on as the broker acknowledges rows, and is kept beside the
// file.
#pragma once

#include "publish/OutboxPosition.h"
#include "record/RecordedReading.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class OutboxFile {
public:
    OutboxFile(const QString &path, const QString &broker);

    const QString &Path() const { return m_path; }

    struct Row {
        RecordedReading reading;
        // Its number, and the file's bytes up to its line end.
        qint64 line = 0;
        qint64 end = 0;
    };
    // The next complete row after those already taken; nothing when none is there yet.
    std::optional<Row> Next();
    // The rows taken and not acknowledged are taken again (after a lost connection).
    void Rewind();
    // The row taken at end is acknowledged; rows are acknowledged in the order they were taken.
    void Acknowledge(qint64 line, qint64 end);
    qint64 AcknowledgedLine() const { return m_position.line; }

    // Names the recording; empty until it has a row.
    QString Run();
    // Writes the position when it moved since it was last written; false, with error, when it
    // could not be.
    bool SavePosition(QString &error);

private:
    bool OpenAtPosition();
    bool Fill();

    QString m_path;
    QFile m_file;
    QString m_run;
    OutboxPosition m_position;
    OutboxPosition m_saved;
    // Bytes read past the cursor; the cursor is at m_buffer[m_start].
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint64 m_cursor = 0;
    // The line under way grew past any row's length: skipped to its end.
    bool m_skipping = false;
};

// True when every row of the recording has been acknowledged by that broker.
bool FullyAcknowledged(const QString &recording, const QString &broker);
