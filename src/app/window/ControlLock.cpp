/*
 * Disables and re-enables a fixed set of controls, noting the focus before and after disabling so
 * that Unlock restores it only if nothing moved it since; both steps raise the flag that focus
 * handlers read.
 */
#include "app/window/ControlLock.h"

#include <QScopedValueRollback>

ControlLock::ControlLock(QWidget &window, QList<QWidget *> controls)
    : m_window(window)
    , m_controls(std::move(controls)) {}

void ControlLock::Lock() {
    const QScopedValueRollback<bool> moving(m_movingFocus, true);
    // Locking twice without unlocking keeps the first remembered focus.
    if (!m_focusBeforeLock)
        m_focusBeforeLock = m_window.focusWidget();
    for (QWidget *control : std::as_const(m_controls))
        control->setEnabled(false);
    m_focusAfterLock = m_window.focusWidget();
}

void ControlLock::Unlock() {
    const QScopedValueRollback<bool> moving(m_movingFocus, true);
    for (QWidget *control : std::as_const(m_controls))
        control->setEnabled(true);
    // Back where the user left it, unless the user has put it elsewhere meanwhile.
    if (m_focusBeforeLock && m_window.focusWidget() == m_focusAfterLock)
        m_focusBeforeLock->setFocus(Qt::OtherFocusReason);
    m_focusBeforeLock = nullptr;
    m_focusAfterLock = nullptr;
}
