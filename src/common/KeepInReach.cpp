/*
 * Marks controls with a dynamic property, then gathers each marked, visible descendant of a window
 * into one screen rectangle.
 */
#include "common/KeepInReach.h"

#include <QWidget>

namespace {

const char *const InReach = "ampelioKeepInReach";

} // namespace

void KeepInReach(QWidget &control) {
    control.setProperty(InReach, true);
}

QRect ControlsInReach(const QWidget &window) {
    QRect around;
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        // Screen coordinates let rectangles of nested controls unite.
        if (control->property(InReach).toBool() && control->isVisibleTo(&window))
            around |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    return around;
}
