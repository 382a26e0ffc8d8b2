// The drives of the file chooser: the mounted volumes of the machine.
#pragma once

#include <QList>
#include <QString>

struct Drive {
    QString rootPath;
    // The volume's label, empty when it has none.
    QString name;
};

// The mounted volumes with a real file system, by root path; the volume of the current folder
// is among them.
QList<Drive> MountedDrives();
// The index of the drive that holds path: the one with the longest root that contains it.
int DriveIndexOf(const QList<Drive> &drives, const QString &path);

enum class DriveAccess { Ready, NotReady, Inaccessible };
// Whether the drive's root can be shown: NotReady when no volume is mounted there or it is not
// ready (no medium), Inaccessible when its root cannot be listed.
DriveAccess CheckDrive(const Drive &drive);
