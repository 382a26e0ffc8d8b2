// Requests to end the program that come from outside (a termination signal, the session's end),
// and when one may be acted on. Acting on one does what the close box does: the main window is
// asked to close, which runs the exit sequence. That may not happen before start-up has finished
// (the exit would save the parameters before they were restored), nor while a message box, an
// input box or a modal window waits for the user (the exit would close it under the user's
// hands, or end the program from inside it): the request is remembered and acted on once start-up
// has finished and the last of them is closed. The control panel, which may stay open for hours,
// is closed as its close box closes it. A request that comes while the exit sequence runs is
// dropped: the exit is already under way, and ends only by its own steps.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

class CloseRequests : public QObject {
    Q_OBJECT
public:
    // closeWindow closes the main window as its close box does and tells whether it closed.
    explicit CloseRequests(std::function<bool()> closeWindow, QObject *parent = nullptr);

    // A request from outside: acted on from the event loop, once it may be.
    void Request();
    // True when a request would be acted on at once: start-up has finished, nothing waits for
    // the user and the exit sequence is not running.
    bool MayActNow() const;
    // Acts on a request at once, for a caller that must know the outcome (the session's end):
    // true when the window closed. Only when MayActNow().
    bool ActNow();

    void StartUpFinished();

    // The main window, whose every close (its close box, a window manager's, the program's own)
    // is dropped while the exit sequence runs. Its platform window takes the close before the
    // window does, and past a modal box while the window is inside its own close(), which the
    // exit started by a request is: the window itself would be closed at once, its exit with it.
    void WatchMainWindow(QWidget &window);

    // A box or a modal window opens; closable is the window to close on a request (the
    // control panel), else null.
    void ModalOpened(QDialog *closable);
    void ModalClosed();

    // Held by the exit sequence for the time it runs.
    class ExitRunning {
    public:
        explicit ExitRunning(CloseRequests &requests);
        ~ExitRunning();
        ExitRunning(const ExitRunning &) = delete;
        ExitRunning &operator=(const ExitRunning &) = delete;

    private:
        CloseRequests &m_requests;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Called from the event loop: acts on a remembered request if it may be acted on now.
    void ActWhenFree();
    void ActLater();

    std::function<bool()> m_closeWindow;
    QPointer<QWidget> m_mainWindow;
    bool m_startUpFinished = false;
    bool m_exitRunning = false;
    bool m_pending = false;
    // What waits for the user, innermost last: the window a request closes, or null.
    QList<QPointer<QDialog>> m_open;
};
