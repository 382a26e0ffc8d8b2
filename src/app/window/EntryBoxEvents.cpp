/*
 * Turns focus-out and key events of the given line edits into signals carrying each box's EntryBox
 * value. Focus losses caused by window deactivation, a popup or the program's own focus moves are
 * dropped, and Enter or Return is consumed after being signalled.
 */
#include "app/window/EntryBoxEvents.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

EntryBoxEvents::EntryBoxEvents(const QHash<QLineEdit *, EntryBox> &boxes,
                               std::function<bool()> movesFocus, QObject *parent)
    : QObject(parent)
    , m_movesFocus(std::move(movesFocus)) {
    for (auto box = boxes.constBegin(); box != boxes.constEnd(); ++box) {
        m_boxes.insert(box.key(), box.value());
        // Each box's events pass through eventFilter first.
        box.key()->installEventFilter(this);
    }
}

bool EntryBoxEvents::eventFilter(QObject *watched, QEvent *event) {
    const auto found = m_boxes.constFind(watched);
    if (found == m_boxes.constEnd())
        return false;
    if (event->type() == QEvent::FocusOut) {
        // The window losing activation or a popup opening is not the user leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !m_movesFocus())
            emit LostFocus(found.value());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit EnterPressed(found.value());
            // Consumed, so the line edit never sees the key.
            return true;
        }
    }
    return false;
}
