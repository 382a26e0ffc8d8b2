/*
 * Lists the mounted volumes as drives, finds the drive that holds a path by its longest matching
 * root, and tests a drive's root before it is shown. MountedDrives uses DriveIndexOf to add the
 * current folder's volume only when no listed root already holds that folder.
 */
#include "storage/Drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

bool Contains(const QString &root, const QString &path) {
    // The root "/" holds every absolute path; any other root needs a "/" right after it, so
    // "/mnt/a" does not hold "/mnt/ab".
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

QList<Drive> MountedDrives() {
    QList<Drive> drives;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        // A bind-mounted file is no drive.
        if (volume.isValid() && QFileInfo(volume.rootPath()).isDir())
            drives.append({volume.rootPath(), volume.name()});
    }
    const QStorageInfo current(QDir::currentPath());
    if (current.isValid() && DriveIndexOf(drives, QDir::currentPath()) < 0)
        drives.append({current.rootPath(), current.name()});
    // Sorting by the root text puts "/", when present, first, since it is a prefix of every other
    // root.
    std::sort(drives.begin(), drives.end(),
              [](const Drive &a, const Drive &b) { return a.rootPath < b.rootPath; });
    return drives;
}

int DriveIndexOf(const QList<Drive> &drives, const QString &path) {
    int found = -1;
    for (int i = 0; i < drives.size(); ++i) {
        // For "/home/u" with roots "/" and "/home", both match and "/home" wins as the longer; the
        // result stays -1 when none matches.
        if (Contains(drives.at(i).rootPath, path) &&
            (found < 0 || drives.at(i).rootPath.size() > drives.at(found).rootPath.size()))
            found = i;
    }
    return found;
}

DriveAccess CheckDrive(const Drive &drive) {
    const QStorageInfo volume(drive.rootPath);
    if (!volume.isValid() || !volume.isReady())
        return DriveAccess::NotReady;
    const QDir root(drive.rootPath);
    if (!root.exists() || !root.isReadable())
        return DriveAccess::Inaccessible;
    return DriveAccess::Ready;
}
