// The notifications that the program sends to assistive technologies, recorded in-process: a
// bridge of the kind a screen reader's link plugs into Qt, built into every test that asks for
// the events.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

struct AccessibilityEvent {
    QPointer<QObject> object;
    QAccessible::Event type = QAccessible::InvalidEvent;
    QString text; // the text inserted or removed, for text events
    // The object as assistive technologies saw it then: its role, name and whether it showed.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool showing = false;
    // When it was told, and the widget that had the keyboard focus then.
    std::chrono::steady_clock::time_point time;
    QPointer<QWidget> focus;
};

// Every notification since the last clear.
QList<AccessibilityEvent> &AccessibilityEvents();
