// The locking of the main window's entry controls for the time of an acquisition, and what it
// does to the focus: disabling the box that holds the focus moves the focus on, which is not the
// user leaving the box, and after unlocking the focus goes back where the user left it.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ControlLock {
public:
    // controls: the controls to disable, in their locking order; window: where the focus is.
    ControlLock(QWidget &window, QList<QWidget *> controls);

    void Lock();
    void Unlock();

    // True while locking or unlocking moves the focus: no entry check may run then (a D-Bus
    // command must not show a box or rewrite an entry).
    bool MovesFocus() const { return m_movingFocus; }

private:
    QWidget &m_window;
    QList<QWidget *> m_controls;
    bool m_movingFocus = false;
    // Where the focus was when the controls were locked, and where the locking put it.
    QPointer<QWidget> m_focusBeforeLock;
    QPointer<QWidget> m_focusAfterLock;
};
