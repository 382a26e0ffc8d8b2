/*
 * Chooses where the file chooser starts by comparing the files folder with the per-user data
 * folder, then falling back to documents, home and root.
 */
#include "storage/ChooserFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ChooserFolder(const QString &filesFolder, const QString &dataFolder) {
    // The two paths are compared as cleaned text, so "/a/b/" equals "/a/b", but links are not
    // resolved.
    if (QDir::cleanPath(filesFolder) == QDir::cleanPath(dataFolder))
        return UserDocumentsFolder();
    return filesFolder;
}

QString ChooserFolder(const QString &filesFolder) {
    return ChooserFolder(filesFolder,
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString UserDocumentsFolder() {
    for (const QString &folder :
         {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::rootPath();
}
