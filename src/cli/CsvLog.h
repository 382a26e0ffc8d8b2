// A log's CSV output in the recordings' format. A regular file is a recording, kept by the
// recordings' writer as the window keeps its own: a new file gets the header row; an existing
// recording is resumed where it left off, in its own columns (its numbering and seconds go on);
// any other file, a recording's facts file included, is refused; each row is on the disk before
// the next, the run's facts beside it; the log ends when the file is removed or replaced under
// its name. "-" writes standard output, unsynced, and a pipe, named or standard output, takes
// the rows as its reader comes for them; a stream has no facts file.
#pragma once

#include "cli/PipeBacklog.h"
#include "record/RecordingWriter.h"
#include "record/RunFacts.h"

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
    // Where an appended file left off; nothing for a new file or a stream.
    const RecordingResume &Resumed() const { return m_file.Resumed(); }

    // Appends the record (CR LF included) of row number `row`, taken with facts, which go
    // beside a regular file first when they are new; false, with ErrorString(), when it cannot.
    bool Append(const QByteArray &record, qint64 row, const RunFacts &facts);
    // Waits until the last record is on the disk, or with the reader of a pipe, and ends the
    // run's range of facts; false when it could not get there.
    bool Finish();
    QString ErrorString() const { return m_error; }

private:
    Opened OpenRecording(const QString &path);
    bool OpenStream(const QString &path, const QByteArray &name, Console &console);
    bool WriteStream(const QByteArray &bytes);
    bool Fail(const QString &reason);
    bool Handed(PipeBacklog::Result result);

    QString m_name;
    QString m_error;
    // A regular file's rows.
    RecordingWriter m_file;
    RunFactsFile m_facts;
    // Otherwise the stream's descriptor, and for a pipe the rows its reader has not taken yet.
    int m_fd = -1;
    bool m_ownFd = false;
    std::unique_ptr<PipeBacklog> m_pipe;
};
