#include "CsvLog.h"

#include "Console.h"
#include "CsvText.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough of a file's start to pass its "#" lines, and of its end to hold its last row.
constexpr qint64 HeadBytes = 64 * 1024;
constexpr qint64 TailBytes = 4096;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ReadAt(int fd, qint64 offset, qint64 size) {
    QByteArray bytes(size, '\0');
    const ssize_t count = ::pread(fd, bytes.data(), size_t(size), off_t(offset));
    bytes.resize(count > 0 ? count : 0);
    return bytes;
}

QByteArray WithoutLineEnd(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

CsvLog::~CsvLog() {
    Finish();
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

CsvLog::Opened CsvLog::Open(const QString &path) {
    const QByteArray header = CsvRecord(ReadingColumns());
    if (path == QLatin1String("-")) {
        m_name = QStringLiteral("standard output");
        m_fd = STDOUT_FILENO;
        return Write(header) ? Opened::Ready : Opened::Failed;
    }
    m_name = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_error = QStringLiteral("%1 is a folder").arg(path);
        return Opened::Refused;
    }
    m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        Fail(SystemError(errno));
        return Opened::Failed;
    }
    m_ownFd = true;
    if (::fstat(m_fd, &info) != 0) {
        Fail(SystemError(errno));
        return Opened::Failed;
    }
    // A pipe or a device takes the stream as it comes.
    m_synced = S_ISREG(info.st_mode);
    QByteArray start = header;
    if (m_synced && info.st_size > 0 && !Inspect(name, start)) {
        m_error = QStringLiteral("%1 is not a log of this format; it is left as it is").arg(path);
        return Opened::Refused;
    }
    return start.isEmpty() || Write(start) ? Opened::Ready : Opened::Failed;
}

bool CsvLog::Inspect(const QByteArray &name, QByteArray &start) {
    // Read through a descriptor of its own: the log's one only appends.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    // Its header row, after any "#" lines, is the recordings' one.
    const QByteArray head = ReadAt(fd, 0, HeadBytes);
    const QByteArray columns = CsvRecord(ReadingColumns()).trimmed();
    bool formatKnown = false;
    qsizetype from = 0;
    while (from < head.size()) {
        const qsizetype end = head.indexOf('\n', from);
        if (end < 0)
            break;
        const QByteArray line = WithoutLineEnd(head.mid(from, end - from));
        from = end + 1;
        if (line.startsWith('#'))
            continue;
        formatKnown = line == columns;
        break;
    }
    if (!formatKnown)
        return false;

    // A line cut short (a power cut while it was written) is ended, so that the next row
    // starts a line of its own; the numbering goes on from the last whole row.
    const qint64 size = ::lseek(fd, 0, SEEK_END);
    const qint64 tailStart = qMax<qint64>(0, size - TailBytes);
    QByteArray tail = ReadAt(fd, tailStart, size - tailStart);
    start = tail.endsWith('\n') ? QByteArray() : QByteArrayLiteral("\r\n");
    tail.truncate(tail.lastIndexOf('\n') + 1);
    const QList<QByteArray> lines = tail.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const std::optional<QStringList> fields =
            ParseCsvRecord(QString::fromUtf8(WithoutLineEnd(*line)));
        if (!fields || fields->size() != ReadingColumns().size())
            continue;
        bool isNumber = false;
        const qint64 sequence = fields->at(2).toLongLong(&isNumber);
        if (isNumber)
            m_lastSequence = sequence;
        break;
    }
    return true;
}

bool CsvLog::Append(const QByteArray &record) {
    return Write(record);
}

bool CsvLog::Write(const QByteArray &bytes) {
    if (!Finish())
        return false;
    // A file removed meanwhile (its folder gone) would take the rows and lose them all.
    struct stat info {};
    if (m_synced && ::fstat(m_fd, &info) == 0 && info.st_nlink == 0)
        return Fail(QStringLiteral("the file was removed"));
    if (!WriteAll(m_fd, bytes))
        return Fail(SystemError(errno));
    if (m_synced)
        m_sync.Start(m_fd);
    return true;
}

bool CsvLog::Finish() {
    const int error = m_sync.Finish();
    return error == 0 || Fail(SystemError(error));
}

bool CsvLog::Fail(const QString &reason) {
    m_error = QStringLiteral("cannot write %1: %2").arg(m_name, reason);
    return false;
}
