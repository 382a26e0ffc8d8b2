#include "AccessibilityEvents.h"

#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QApplication>
#include <QtPlugin>

QList<AccessibilityEvent> &AccessibilityEvents() {
    static QList<AccessibilityEvent> events;
    return events;
}

namespace {

class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface *) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent *event) override {
        QString text;
        if (event->type() == QAccessible::TextInserted)
            text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        else if (event->type() == QAccessible::TextRemoved)
            text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        AccessibilityEvent told;
        told.object = event->object();
        told.type = event->type();
        told.text = text;
        // A destroyed object has no interface left to ask.
        QAccessibleInterface *object =
            event->type() == QAccessible::ObjectDestroyed ? nullptr : event->accessibleInterface();
        if (object) {
            told.role = object->role();
            told.name = object->text(QAccessible::Name);
            told.showing = !object->state().invisible;
        }
        told.time = std::chrono::steady_clock::now();
        told.focus = QApplication::focusWidget();
        AccessibilityEvents().append(told);
    }
};

} // namespace

class AccessibilityRecorder : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "AccessibilityRecorder.json")
public:
    // Qt never deletes the bridges it asked for, so the one bridge lives as long as the program.
    QAccessibleBridge *create(const QString &) override {
        static RecordingBridge bridge;
        return &bridge;
    }
};

// Registered with Qt when a test links this file, that is when it asks for the events.
Q_IMPORT_PLUGIN(AccessibilityRecorder)

#include "AccessibilityEvents.moc"
