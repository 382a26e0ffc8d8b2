#include "cli/CsvLog.h"

#include "cli/Console.h"
#include "cli/StopSignals.h"
#include "common/DurableWrite.h"
#include "record/RecordingRows.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a named pipe is looked at while it has no reader.
constexpr auto ReaderLookPause = std::chrono::milliseconds(100);

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

CsvLog::~CsvLog() {
    // A pipe's rows not taken by now are not waited for again.
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

CsvLog::Opened CsvLog::Open(const QString &path, Console &console) {
    const QByteArray header = RecordingRows().Header();
    struct stat info {};
    if (path == QLatin1String("-")) {
        m_name = QStringLiteral("standard output");
        m_fd = STDOUT_FILENO;
        if (::fstat(m_fd, &info) == 0 && S_ISFIFO(info.st_mode))
            m_pipe = std::make_unique<PipeBacklog>(m_fd);
        return WriteStream(header) ? Opened::Ready : Opened::Failed;
    }
    m_name = path;
    const QByteArray name = QFile::encodeName(path);
    const bool exists = ::stat(name.constData(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        m_error = QStringLiteral("%1 is a folder").arg(path);
        return Opened::Refused;
    }
    if (IsFactsPath(path)) {
        m_error = QStringLiteral("%1 holds the facts of a recording; log into the recording "
                                 "itself")
                      .arg(path);
        return Opened::Refused;
    }
    if (!exists || S_ISREG(info.st_mode))
        return OpenRecording(path);

    // A pipe or a device takes the stream as it comes.
    if (!OpenStream(path, name, console))
        return StopSignals::StopRequested() ? Opened::Stopped : Opened::Failed;
    if (::fstat(m_fd, &info) != 0) {
        Fail(SystemError(errno));
        return Opened::Failed;
    }
    if (S_ISFIFO(info.st_mode))
        m_pipe = std::make_unique<PipeBacklog>(m_fd);
    return WriteStream(header) ? Opened::Ready : Opened::Failed;
}

CsvLog::Opened CsvLog::OpenRecording(const QString &path) {
    switch (m_file.Open(path, path)) {
    case RecordingWriter::Opened::Open:
        break;
    case RecordingWriter::Opened::Held:
        m_error = m_file.ErrorString();
        return Opened::Failed;
    case RecordingWriter::Opened::Failed:
        Fail(m_file.ErrorString());
        return Opened::Failed;
    }
    const RecordingResume &resumed = m_file.Resumed();
    if (!resumed.formatKnown) {
        m_error = QStringLiteral("%1 is not a log of this format; it is left as it is").arg(path);
        return Opened::Refused;
    }
    if (resumed.numberingExhausted) {
        m_error = QStringLiteral("the rows of %1 have reached the highest number a row can take "
                                 "(%2); log into a new file")
                      .arg(path)
                      .arg(resumed.lastSequence);
        return Opened::Failed;
    }
    if (!m_file.Resume()) {
        Fail(m_file.ErrorString());
        return Opened::Failed;
    }
    // Facts left beside a file without rows tell of no row here.
    m_facts.Open(path, resumed.lastSequence == 0);
    return Opened::Ready;
}

bool CsvLog::OpenStream(const QString &path, const QByteArray &name, Console &console) {
    // Without blocking: a named pipe with no reader yet refuses at once (ENXIO), where a
    // blocking opening would wait for one with the stop signals shut out.
    for (bool told = false;;) {
        m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0)
            break;
        if (errno != ENXIO)
            return Fail(SystemError(errno));
        if (!told)
            console.Tell(QStringLiteral("waiting for a reader of %1").arg(path));
        told = true;
        if (!StopSignals::WaitUntil(std::chrono::steady_clock::now() + ReaderLookPause))
            return false;
    }
    m_ownFd = true;
    // A device written to waits for it as it always did; a pipe's rows are handed over only
    // when it can take them, whatever its flags.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags != -1)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

bool CsvLog::Append(const QByteArray &record, qint64 row, const RunFacts &facts) {
    if (!m_file.IsOpen())
        return WriteStream(record);
    if (!m_facts.Note(row, facts))
        return Fail(m_facts.ErrorString());
    return m_file.Append(record) || Fail(m_file.ErrorString());
}

bool CsvLog::WriteStream(const QByteArray &bytes) {
    if (m_pipe)
        return Handed(m_pipe->Append(bytes));
    return WriteAll(m_fd, bytes) || Fail(SystemError(errno));
}

bool CsvLog::Finish() {
    if (m_pipe)
        return Handed(m_pipe->Drain());
    if (!m_file.IsOpen())
        return true;
    if (!m_file.Finish())
        return Fail(m_file.ErrorString());
    return m_facts.Close() || Fail(m_facts.ErrorString());
}

bool CsvLog::Handed(PipeBacklog::Result result) {
    switch (result) {
    case PipeBacklog::Result::Taken:
        return true;
    case PipeBacklog::Result::Stalled:
        return Fail(QStringLiteral("its reader stalled (%1 KiB of rows not taken)")
                        .arg((m_pipe->Waiting() + 1023) / 1024));
    case PipeBacklog::Result::Failed:
        break;
    }
    return Fail(SystemError(errno));
}

bool CsvLog::Fail(const QString &reason) {
    m_error = QStringLiteral("cannot write %1: %2").arg(m_name, reason);
    return false;
}
