#include "AccessibilityEvents.h"

#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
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
        AccessibilityEvents().append({event->object(), event->type(), text});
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
