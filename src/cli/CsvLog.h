// A log's CSV output in the recordings' format: a new file gets the header row; an existing file
// of that format is appended to (a log resumed); any other existing file is refused. Each row of
// a regular file is on the disk before the next is written, as the recorder keeps its lines, so
// that a power cut loses at most the reading under way; "-" writes standard output, unsynced.
#pragma once

#include "DurableWrite.h"

#include <QByteArray>
#include <QString>

class CsvLog {
public:
    CsvLog() = default;
    ~CsvLog();
    CsvLog(const CsvLog &) = delete;
    CsvLog &operator=(const CsvLog &) = delete;

    enum class Opened { Ready, Refused, Failed };
    // Refused: the path names a folder or a file of another format. Failed: it cannot be opened
    // or written (ErrorString() says why).
    Opened Open(const QString &path);
    // The number in the line column of an appended file's last row; 0 for a new file.
    qint64 LastSequence() const { return m_lastSequence; }

    // Appends one record (CR LF included); false, with ErrorString(), when it cannot.
    bool Append(const QByteArray &record);
    // Waits until the last record is on the disk; false when it could not get there.
    bool Finish();
    QString ErrorString() const { return m_error; }

private:
    bool Write(const QByteArray &bytes);
    bool Fail(const QString &reason);
    // Reads what the existing file holds: its format, its last row's number, a cut last line.
    bool Inspect(const QByteArray &name, QByteArray &start);

    QString m_name;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_synced = false;
    qint64 m_lastSequence = 0;
    QString m_error;
    // The last record's way from the system's cache to the disk, which runs beside the next
    // reading and is awaited before the next record.
    BackgroundSync m_sync;
};
