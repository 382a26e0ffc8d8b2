// A witness that the event loop has caught up: whatever was posted before the call has been
// delivered, so a check made afterwards sees every reaction already queued.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <memory>

// True once a marker posted behind the events queued so far has run; false after timeoutMs.
inline bool PostedEventsDelivered(int timeoutMs = 20000) {
    // Shared with the marker, which may run after a wait that gave up.
    const auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return *ran; }, timeoutMs);
}
