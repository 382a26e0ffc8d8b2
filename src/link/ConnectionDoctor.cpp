/*
 * Works out why a port will not open by examining the device node that the port name resolves to.
 * It uses stat to check that the node exists and what type it is, and a non-blocking open to
 * detect missing permission, a busy device and absent hardware. On an opened descriptor it tries a
 * lock and reads the terminal settings. When the device is held, it scans the process folder for
 * descriptors with the same device number and names their holders. Examine builds a short status
 * line and a longer advice line; Report shows one, prints the other and hands both to the
 * callback.
 */
#include "link/ConnectionDoctor.h"

#include "common/StatusSink.h"
#include "link/PortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A device that comes and goes with a USB adapter: a stable name, or a USB serial node.
bool IsAdapterPath(const QString &path) {
    static const QRegularExpression adapter(
        QStringLiteral("(/by-id/|/by-path/|/ttyUSB[0-9]+$|/ttyACM[0-9]+$)"));
    // A symbolic link also counts as an adapter path, including one whose target is gone, which is
    // the case when stat fails through it.
    return adapter.match(path).hasMatch() || QFileInfo(path).isSymLink();
}

// A path as one word of a command that the user may paste into a shell: quoted unless it holds
// only the characters of usual device names.
QString ShellWord(const QString &path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/_.:+,=@-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    // Each single quote becomes the sequence that closes the quoting, adds an escaped quote and
    // reopens it. For example, "/dev/my port" becomes "'/dev/my port'".
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UserName() {
    const passwd *user = ::getpwuid(::geteuid());
    // When the user cannot be looked up, "$USER" stands in, so the suggested command still works
    // when pasted into a shell.
    return user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
}

bool ProcessHasGroup(gid_t group) {
    if (::getegid() == group)
        return true;
    // The first call only returns the count. If the second call does not return the same count,
    // for example because the list changed in between, the process is treated as not having the
    // group.
    const int count = ::getgroups(0, nullptr);
    QList<gid_t> groups(qMax(count, 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        return groups.contains(group);
    return false;
}

bool GroupListsUser(const group &entry, const QByteArray &user) {
    // gr_mem ends with a null pointer and lists only supplementary members. A user whose primary
    // group this is does not appear in it.
    for (char **member = entry.gr_mem; member && *member; ++member) {
        if (user == *member)
            return true;
    }
    return false;
}

Diagnosis NoPermission(const struct stat &info) {
    const group *owner = ::getgrgid(info.st_gid);
    const bool groupMayUse = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP);
    // If the group is unknown, or the group lacks either read or write permission, joining the
    // group would not help.
    if (!owner || !groupMayUse) {
        return {QStringLiteral("No permission"),
                QStringLiteral("no permission: only its owner may use it; a udev rule can give "
                               "it to a group such as dialout")};
    }
    const QString name = QString::fromLocal8Bit(owner->gr_name);
    const QString user = UserName();
    // The user is listed in the group but this process does not carry it, so the membership was
    // added after the process's session began.
    if (GroupListsUser(*owner, user.toLocal8Bit()) && !ProcessHasGroup(info.st_gid)) {
        return {QStringLiteral("No permission: group ") + name,
                QStringLiteral("no permission: you were added to the group %1 after you logged "
                               "in; log out and log in again")
                    .arg(name)};
    }
    const QString command = QStringLiteral("sudo usermod -aG %1 %2").arg(name, user);
    Diagnosis join{QStringLiteral("No permission: group ") + name,
                   QStringLiteral("no permission: the device belongs to the group %1; add "
                                  "yourself to it (%2), then log in again")
                       .arg(name, command)};
    // Only this case suggests a command, because here running usermod would fix the problem.
    join.command = command;
    return join;
}

} // namespace

ConnectionDoctor::ConnectionDoctor(const PortAssignments *assignments, const QString &procFolder)
    : m_assignments(assignments)
    , m_procFolder(procFolder) {}

Diagnosis ConnectionDoctor::Examine(const QString &deviceName) const {
    const PortTarget target = ResolvePort(deviceName, m_assignments);
    // A comNumber of 0 means no Com port is involved; the status text then names only the path.
    const QString port =
        target.comNumber ? QStringLiteral("Com%1").arg(target.comNumber) : QString();
    const QByteArray path = QFile::encodeName(target.path);
    Diagnosis found;

    struct stat info {};
    int fd = -1;
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        // ENOENT and ENOTDIR both mean the node is missing. On an adapter path this reads as an
        // unplugged adapter, and a Com port that was assigned a device also gets advice to
        // reassign it.
        if ((error == ENOENT || error == ENOTDIR) && IsAdapterPath(target.path)) {
            found = {QStringLiteral("Adapter unplugged"),
                     QStringLiteral("the adapter is unplugged; plug it in")};
            if (target.source == PortTarget::Source::Assignment)
                found.advice += QStringLiteral(", or assign another device to %1 (right-click "
                                               "the port list)")
                                    .arg(port);
        } else if (error == ENOENT || error == ENOTDIR) {
            found = {QStringLiteral("No such device"), QStringLiteral("there is no such device")};
            // Only a port that still uses its default device gets the hint that USB adapters have
            // other names.
            if (target.source == PortTarget::Source::Default)
                found.advice += QStringLiteral("; a USB adapter appears as /dev/ttyUSB0 or "
                                               "/dev/ttyACM0: right-click the port list to "
                                               "assign it to %1, or type its path")
                                    .arg(port);
        } else {
            found = {QStringLiteral("Cannot reach the device"), SystemMessage(error)};
        }
    } else if (S_ISDIR(info.st_mode)) {
        found = {QStringLiteral("A folder, not a device"),
                 QStringLiteral("it is a folder, not a serial device")};
    } else if (!S_ISCHR(info.st_mode)) {
        found = {QStringLiteral("Not a terminal"),
                 QStringLiteral("it is not a serial device (not a terminal)")};
    } else if ((fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            found = NoPermission(info);
        else if (error == EBUSY)
            found = HeldBy(info.st_rdev, target.path);
        else if (error == ENXIO || error == ENODEV || error == EIO)
            found = {QStringLiteral("No port behind the device"),
                     QStringLiteral("no hardware answers behind this device (%1)")
                         .arg(SystemMessage(error))};
        else
            found = {QStringLiteral("Cannot open the device"), SystemMessage(error)};
    } else {
        // A moment's look, the same way the serial layer opens it; nothing is configured.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        termios settings{};
        // tcgetattr fails on a character device that is not a terminal, for example a null device.
        const bool terminal = ::tcgetattr(fd, &settings) == 0;
        ::close(fd);
        if (held)
            found = HeldBy(info.st_rdev, target.path);
        else if (!terminal)
            found = {QStringLiteral("Not a terminal"),
                     QStringLiteral("it is not a serial device (not a terminal)")};
        // Otherwise it opens now: whoever held it has let it go.
    }
    // An empty status line means nothing was found. Report relies on this and then stays silent.
    if (found.statusLine.isEmpty())
        return {};
    const QString subject =
        port.isEmpty() ? target.path : QStringLiteral("%1 (%2)").arg(port, target.path);
    // For example, "cannot open Com1 (/dev/ttyUSB0): the adapter is unplugged; plug it in". The
    // advice is the same text with the "Ampelio: " prefix.
    found.explanation = QStringLiteral("cannot open %1: %2").arg(subject, found.advice);
    found.advice = QStringLiteral("Ampelio: ") + found.explanation;
    found.portName = PortNameOf(deviceName);
    return found;
}

Diagnosis ConnectionDoctor::HeldBy(dev_t device, const QString &path) const {
    QList<Holder> holders = Holders(device);
    // Another program is the likelier culprit: name it first.
    std::stable_partition(holders.begin(), holders.end(),
                          [](const Holder &holder) { return holder.pid != ::getpid(); });
    // An empty list can still mean the device is busy: the holder's descriptors may belong to
    // another user and be unreadable to this one, so the advice points to fuser run with sudo.
    if (holders.isEmpty()) {
        const QString command = QStringLiteral("sudo fuser -v ") + ShellWord(path);
        Diagnosis unseen{QStringLiteral("In use by another program"),
                         QStringLiteral("another program has it open (one this user cannot "
                                        "see: %1 names it)")
                             .arg(command)};
        unseen.command = command;
        return unseen;
    }
    QStringList names;
    for (const Holder &holder : holders) {
        // Every holder is listed in the advice, with this process described by its role rather
        // than its pid.
        names
            << (holder.pid == ::getpid()
                    ? QStringLiteral("this program itself (a series or the control panel)")
                    : QStringLiteral("%1 (pid %2)").arg(holder.name, QString::number(holder.pid)));
    }
    const Holder &first = holders.first();
    // The status line names only the first holder, which after the partition is another program
    // whenever there is one.
    return {first.pid == ::getpid()
                ? QStringLiteral("In use by this program")
                : QStringLiteral("In use: %1 (%2)").arg(first.name, QString::number(first.pid)),
            QStringLiteral("in use by %1; close it, or stop ModemManager or brltty if they "
                           "grabbed the adapter")
                .arg(names.join(QStringLiteral(", ")))};
}

QList<ConnectionDoctor::Holder> ConnectionDoctor::Holders(dev_t device) const {
    QList<Holder> holders;
    const QDir proc(m_procFolder);
    // Processes come and go while this looks: whatever vanished is simply not listed, and
    // another user's descriptors, which this user may not read, are not seen.
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        // Entries such as "self" or other non-numeric folders are skipped, so only process folders
        // are examined.
        const qint64 number = pid.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString fdFolder = proc.filePath(pid + QStringLiteral("/fd"));
        // A folder this user may not read gives an empty list, and that process is simply not
        // counted.
        const QStringList fds =
            QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(fds.cbegin(), fds.cend(), [&](const QString &fd) {
            struct stat target {};
            const QByteArray link = QFile::encodeName(fdFolder + QLatin1Char('/') + fd);
            // stat follows the descriptor's link to the file it points to. A match needs a
            // character device whose device number equals the examined node's.
            return ::stat(link.constData(), &target) == 0 && S_ISCHR(target.st_mode) &&
                   target.st_rdev == device;
        });
        if (!holds)
            continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        QString name;
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll().trimmed());
        // trimmed removes the newline at the end of comm. A process whose name cannot be read is
        // listed as "a program".
        holders.append({name.isEmpty() ? QStringLiteral("a program") : name, number});
    }
    return holders;
}

void ConnectionDoctor::Report(const QString &deviceName, StatusSink &status) const {
    const Diagnosis diagnosis = Examine(deviceName);
    // Nothing is shown, printed or passed on when Examine found nothing.
    if (diagnosis.statusLine.isEmpty())
        return;
    status.ShowFailure(diagnosis.statusLine);
    std::fprintf(stderr, "%s\n", qUtf8Printable(diagnosis.advice));
    std::fflush(stderr);
    // reported may be empty, since it is an optional std::function, so it is called only when set.
    if (reported)
        reported(diagnosis);
}
