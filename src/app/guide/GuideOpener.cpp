#include "app/guide/GuideOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

bool DesktopOpensHtml() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() || xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // A query that does not answer at once finds no viewer that would.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

GuideOpener::GuideOpener(QWidget *windowParent)
    : openDocument(
          [](const QUrl &url) { return DesktopOpensHtml() && QDesktopServices::openUrl(url); })
    , m_windowParent(windowParent) {}

void GuideOpener::Open(const QString &programFolder, const QString &guideName) {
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
    if (!QFileInfo(guide).isFile() || openDocument(QUrl::fromLocalFile(guide)))
        return;
    if (!m_window)
        m_window = new GuideWindow(guide, m_windowParent);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
