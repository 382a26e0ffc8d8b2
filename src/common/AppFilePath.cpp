/*
 * Chooses where the program's files live, which is the executable's folder when it is writable,
 * and joins names onto it. SiteFilePath compares that choice with the executable's folder to tell
 * an installed program apart.
 */
#include "common/AppFilePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramFilesFolder(const QString &programFolder, const QString &dataFolder) {
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    // A failure to create it shows later, when a file there cannot be opened.
    QDir().mkpath(dataFolder);
    return dataFolder;
}

QString AppFolder() {
    return ProgramFilesFolder(QCoreApplication::applicationDirPath(),
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString JoinPath(const QString &folder, const QString &name) {
    // "/data/" and "a.ini" give "/data/a.ini", not "/data//a.ini".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString AppFilePath(const QString &name) {
    return JoinPath(AppFolder(), name);
}

QString SiteFilePath(const QString &name) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Equal folders mean the files already sit beside the program, so there are no separate site
    // defaults.
    return AppFolder() == programFolder ? QString() : JoinPath(programFolder, name);
}
