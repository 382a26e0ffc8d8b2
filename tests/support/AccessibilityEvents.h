// The notifications that the program sends to assistive technologies, recorded in-process: a
// bridge of the kind a screen reader's link plugs into Qt, built into every test that asks for
// the events.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

struct AccessibilityEvent {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString text; // the text inserted or removed, for text events
};

// Every notification since the last clear.
QList<AccessibilityEvent> &AccessibilityEvents();
