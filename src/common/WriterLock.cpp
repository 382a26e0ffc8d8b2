#include "common/WriterLock.h"

#include <QFile>
#include <QStringList>

#include <cerrno>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The system lists its locks in one small file; its size grows with the locks held.
constexpr qint64 LocksFileBound = 16 * 1024 * 1024;

QString ProgramName(const QString &pid) {
    QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readLine(256)).trimmed();
}

// The program and pid that hold a BSD lock on fd's file, as "ampelio-cli (pid 4242)"; empty
// when the system does not show it.
QString WriterLockHolder(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    // A line reads "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952833 0 EOF": the pid, then the
    // file as its device's major and minor in hexadecimal and its inode; a waiter's line has
    // "->" after the number and holds nothing.
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(info.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    // Read until a line comes empty: the system gives its files no size, so QFile's end is
    // not to be trusted there.
    for (qint64 read = 0; read < LocksFileBound;) {
        const QByteArray line = locks.readLine(4096);
        if (line.isEmpty())
            break;
        read += line.size();
        const QStringList fields =
            QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 6 || fields.at(1) != QLatin1String("FLOCK") ||
            fields.at(5).compare(file, Qt::CaseInsensitive) != 0)
            continue;
        const QString &pid = fields.at(4);
        const QString name = ProgramName(pid);
        return name.isEmpty() ? QStringLiteral("pid %1").arg(pid)
                              : QStringLiteral("%1 (pid %2)").arg(name, pid);
    }
    return {};
}

} // namespace

QString TakeWriterLock(int fd, const QString &name) {
    // Not waited for, so no signal can break into it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return {};
    // A file system that keeps no locks (some network and user-space ones) cannot have its
    // writers told apart: it is written as it always was.
    if (errno != EWOULDBLOCK)
        return {};
    const QString holder = WriterLockHolder(fd);
    return QStringLiteral("%1 is being written by %2")
        .arg(name, holder.isEmpty() ? QStringLiteral("another program") : holder);
}
