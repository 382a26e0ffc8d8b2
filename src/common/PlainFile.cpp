#include "common/PlainFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(QIODevice::OpenMode mode) {
    // Non-blocking, so that a pipe or a device swapped in after the check below cannot hold
    // the opening either.
    int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool writes = mode.testFlag(QIODevice::WriteOnly);
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes)
        flags |= O_CREAT;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // As QFile: writing alone starts the file afresh.
    else if (mode.testFlag(QIODevice::Truncate) || (writes && !reads))
        flags |= O_TRUNC;
    return flags;
}

QString NotPlainReason(mode_t type) {
    return S_ISDIR(type) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : NotPlainFile;
}

} // namespace

QString OpenPlainFile(QFile &file, QIODevice::OpenMode mode) {
    const QByteArray path = QFile::encodeName(file.fileName());
    // A device is not even opened: opening one can have effects of its own (a serial line's
    // modem lines rise).
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return NotPlainReason(info.st_mode);
    const int descriptor = ::open(path.constData(), OpenFlags(mode), 0666);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return NotPlainReason(info.st_mode);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return file.errorString();
    }
    return QString();
}

bool OpenForReading(QFile &file) {
    return OpenPlainFile(file, QIODevice::ReadOnly).isEmpty();
}

std::optional<QByteArray> ReadSmallFile(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!OpenForReading(file) || file.size() > maxBytes)
        return std::nullopt;
    // One byte more than allowed tells a file that grew since its size was taken.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

bool IsPlainFileName(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() || !info.exists();
}

void RemoveLeftoverTemporaries(const QString &path) {
    const QFileInfo target(path);
    // The writers' random tails are six letters that mix both cases (but for one tail in 32);
    // a tail in one case is taken for the user's own name ("backup"), never removed.
    const QRegularExpression temporaryName(
        QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
        QStringLiteral("\\.(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6}$"));
    const QFileInfoList entries = target.dir().entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (temporaryName.match(entry.fileName()).hasMatch() && !entry.isSymLink() &&
            entry.ownerId() == ::geteuid())
            QFile::remove(entry.filePath());
    }
}
