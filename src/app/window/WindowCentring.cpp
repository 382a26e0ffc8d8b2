/*
 * Centres a window's frame on the primary screen's available area. The object is a child of the
 * window and filters its events: CentreShown centres the window at once and arms a flag, and the
 * filter centres it once more at the next activation, then disarms itself.
 */
#include "app/window/WindowCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

WindowCentring::WindowCentring(QWidget &window)
    : QObject(&window)
    , m_window(window) {
    window.installEventFilter(this);
}

void WindowCentring::CentreShown() {
    CentreFrame();
    m_centreWhenActivated = true;
}

void WindowCentring::CentreFrame() {
    // move() places the frame, which the window manager's title bar and borders are part of.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                          m_window.frameGeometry().size(),
                                          screen->availableGeometry())
                          .topLeft());
}

bool WindowCentring::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_window && event->type() == QEvent::ActivationChange &&
        m_centreWhenActivated && m_window.isActiveWindow()) {
        // Cleared before centring, so later activations leave a window the user has moved where it
        // is.
        m_centreWhenActivated = false;
        CentreFrame();
    }
    return false;
}
