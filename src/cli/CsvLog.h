// A log's CSV output in the recordings' format: a new file gets the header row; an existing file
// of that format is appended to (a log resumed: its numbering and seconds go on); any other
// existing file is refused. A file has one writer: its lock is held while the log runs. Each row
// of a regular file is on the disk before the next is written, as the recorder keeps its lines,
// so that a power cut loses at most the reading under way; "-" writes standard output, unsynced.
// A pipe, named or standard output, takes the rows as its reader comes for them.
#pragma once

#include "cli/LogResume.h"
#include "cli/PipeBacklog.h"
#include "common/DurableWrite.h"

#include <QByteArray>
#include <QString>

#include <memory>

class Console;

class CsvLog {
public:
    CsvLog() = default;
    ~CsvLog();
    CsvLog(const CsvLog &) = delete;
    CsvLog &operator=(const CsvLog &) = delete;

    enum class Opened { Ready, Refused, Failed, Stopped };
    // Refused: the path names a folder or a file of another format. Failed: it cannot be opened
    // or written, another writer holds it, or its numbering is used up (ErrorString() says
    // why). Stopped: a stop was requested while a named pipe waited for its reader (console
    // says that it waits).
    Opened Open(const QString &path, Console &console);
    // Where an appended file left off; nothing for a new file.
    const LogResume &Resumed() const { return m_resumed; }

    // Appends one record (CR LF included); false, with ErrorString(), when it cannot.
    bool Append(const QByteArray &record);
    // Waits until the last record is on the disk, or with the reader of a pipe; false when it
    // could not get there.
    bool Finish();
    QString ErrorString() const { return m_error; }

private:
    bool OpenFile(const QString &path, const QByteArray &name, Console &console);
    bool Write(const QByteArray &bytes);
    bool Synced();
    bool Fail(const QString &reason);
    bool Handed(PipeBacklog::Result result);

    QString m_name;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_synced = false;
    LogResume m_resumed;
    QString m_error;
    // Set for a pipe: the rows its reader has not taken yet.
    std::unique_ptr<PipeBacklog> m_pipe;
    // The last record's way from the system's cache to the disk, which runs beside the next
    // reading and is awaited before the next record.
    BackgroundSync m_sync;
};
