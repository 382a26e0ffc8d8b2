#include "app/program/CloseRequests.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

CloseRequests::CloseRequests(std::function<bool()> closeWindow, QObject *parent)
    : QObject(parent)
    , m_closeWindow(std::move(closeWindow)) {}

void CloseRequests::Request() {
    if (m_exitRunning)
        return;
    m_pending = true;
    ActLater();
}

bool CloseRequests::MayActNow() const {
    return m_startUpFinished && !m_exitRunning && m_open.isEmpty();
}

bool CloseRequests::ActNow() {
    m_pending = false;
    return m_closeWindow();
}

void CloseRequests::StartUpFinished() {
    m_startUpFinished = true;
    if (m_pending)
        ActLater();
}

void CloseRequests::WatchMainWindow(QWidget &window) {
    m_mainWindow = &window;
    window.installEventFilter(this);
    if (QWindow *platform = window.windowHandle())
        platform->installEventFilter(this);
}

bool CloseRequests::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_mainWindow) {
        // A platform window made (again) once the window is shown: its closes are watched too.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            if (QWindow *platform = m_mainWindow->windowHandle())
                platform->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Close && m_exitRunning && m_mainWindow &&
               watched == m_mainWindow->windowHandle()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CloseRequests::ModalOpened(QDialog *closable) {
    m_open.append(closable);
}

void CloseRequests::ModalClosed() {
    if (!m_open.isEmpty())
        m_open.removeLast();
    if (m_pending)
        ActLater();
}

void CloseRequests::ActLater() {
    // Never from inside the code that opened or closed a box: that code goes on after it, and
    // may open the next box of its own sequence.
    QMetaObject::invokeMethod(this, &CloseRequests::ActWhenFree, Qt::QueuedConnection);
}

void CloseRequests::ActWhenFree() {
    if (!m_pending || !m_startUpFinished || m_exitRunning)
        return;
    if (!m_open.isEmpty()) {
        // Closing the panel ends its modal run; the request is acted on when it has returned.
        if (QDialog *closable = m_open.last())
            closable->close();
        return;
    }
    ActNow();
}

CloseRequests::ExitRunning::ExitRunning(CloseRequests &requests)
    : m_requests(requests) {
    m_requests.m_exitRunning = true;
    // The exit does what a remembered request asks for.
    m_requests.m_pending = false;
}

CloseRequests::ExitRunning::~ExitRunning() {
    m_requests.m_exitRunning = false;
}
