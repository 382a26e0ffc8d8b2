#include "GuideOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

GuideOpener::GuideOpener()
    : openDocument([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {}

void GuideOpener::Open(const QString &programFolder, const QString &guideName) const {
    // The starter finds the guide by its bare name, so it runs in the program's folder; passing
    // that as its working directory leaves the program's own current directory untouched.
    const QString winDir = qEnvironmentVariable("WinDir");
    if (!winDir.isEmpty()) {
        const QString starter = QDir(winDir).filePath(QStringLiteral("Command/Start.exe"));
        if (QFileInfo(starter).isFile() &&
            QProcess::startDetached(starter, {QStringLiteral("/r"), guideName}, programFolder))
            return;
    }
    // A viewer given a missing file would show an error of its own; the guide button shows none.
    const QString guide = QDir(programFolder).filePath(guideName);
    if (QFileInfo(guide).isFile())
        openDocument(QUrl::fromLocalFile(guide));
}
