#include "common/WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Asked for each class of an object from its own up to QObject: it answers only on reaching
// QWidget itself, so every class that Qt or the program exposes on its own keeps its role.
QAccessibleInterface *PlainWindow(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (className != QLatin1String("QWidget") || !widget || !widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void ExposePlainWindowsAsWindows() {
    // Installing the same factory twice would ask it twice.
    static const bool installed = [] {
        QAccessible::installFactory(PlainWindow);
        return true;
    }();
    Q_UNUSED(installed);
}
