#include "GuideOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The folder that holds the guide; programFolder when it is nowhere.
QString GuideFolder(const QString &programFolder, const QString &guideName) {
    const QDir installedData(
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(AMPELIO_DATA_FROM_BIN))));
    if (!QFileInfo(QDir(programFolder).filePath(guideName)).isFile() &&
        QFileInfo(installedData.filePath(guideName)).isFile())
        return installedData.path();
    return programFolder;
}

} // namespace

GuideOpener::GuideOpener()
    : openDocument([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {}

void GuideOpener::Open(const QString &programFolder, const QString &guideName) const {
    const QString folder = GuideFolder(programFolder, guideName);
    // The starter finds the guide by its bare name, so it runs in the guide's folder; passing
    // that as its working directory leaves the program's own current directory untouched.
    const QString winDir = qEnvironmentVariable("WinDir");
    if (!winDir.isEmpty()) {
        const QString starter = QDir(winDir).filePath(QStringLiteral("Command/Start.exe"));
        if (QFileInfo(starter).isFile() &&
            QProcess::startDetached(starter, {QStringLiteral("/r"), guideName}, folder))
            return;
    }
    // A viewer given a missing file would show an error of its own; the guide button shows none.
    const QString guide = QDir(folder).filePath(guideName);
    if (QFileInfo(guide).isFile())
        openDocument(QUrl::fromLocalFile(guide));
}
