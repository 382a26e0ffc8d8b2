/*
 * Opens recording files in plot windows of their own. ChooseRecording asks for a file, starting in
 * the folder kept from the last choice, keeps the chosen file's folder and passes the path on.
 * OpenRecordingWindow makes a follower for the file and a plot window that owns it. Each batch of
 * lines the follower reads goes into the window along with the count of damaged lines, and a
 * restart of the follower clears the window. If the follower cannot start, the window is deleted
 * and the reason is shown in a message box.
 */
#include "plot/RecordingWindow.h"

#include "common/Prompts.h"
#include "plot/PlotWindow.h"
#include "record/Recorder.h"
#include "record/RecordingFollower.h"

#include "plot/PlotSettings.h"

#include <QFileInfo>

namespace {

const QString OpenTitle = QStringLiteral("Open recording");
const QString FolderKey = QStringLiteral("recordings/folder");

} // namespace

void ChooseRecording(Prompts &prompts, QWidget *owner) {
    const QString folder = PlotSetting(FolderKey, Recorder::DefaultFolder()).toString();
    const QString path = prompts.OpenFileName(OpenTitle, folder,
                                              QStringLiteral("Recordings (*.csv);;All files (*)"));
    // An empty path returns without keeping a folder or opening a window.
    if (path.isEmpty())
        return;
    KeepPlotSetting(FolderKey, QFileInfo(path).absolutePath());
    OpenRecordingWindow(path, prompts, owner);
}

void OpenRecordingWindow(const QString &path, Prompts &prompts, QWidget *owner) {
    auto *follower = new RecordingFollower(path);
    // A recorded series draws the thresholds it marked against.
    auto *window =
        new PlotWindow([follower] { return follower->Reader().Thresholds(); }, prompts, owner);
    // Parenting the follower to the window means Qt deletes the follower with the window, whether
    // the window is closed (WA_DeleteOnClose) or deleted below.
    follower->setParent(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName());
    // Calling this with 0 before anything is read adds the skipped-lines row at once, so it is
    // there from the start.
    window->ShowSkippedLines(0);
    QObject::connect(follower, &RecordingFollower::LinesRead, window,
                     [window, follower](const QList<RecordedReading> &readings) {
                         window->AddReadings(readings);
                         window->ShowSkippedLines(follower->Reader().DamagedLines());
                     });
    QObject::connect(follower, &RecordingFollower::Restarted, window, &PlotWindow::Clear);
    if (!follower->Start()) {
        // The reason is copied first because deleting the window also deletes the follower, its
        // child.
        const QString reason = follower->ErrorString();
        delete window;
        prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, OpenTitle,
                           QStringLiteral("Can't read the file : ") + path + QLatin1Char('\r') +
                               reason);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}
