// The running program on the session bus: a second start asks it to come to the front.
#pragma once

#include <QObject>

class DdeApplication : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void Activate() { emit ActivateRequested(); }

signals:
    // The main window is to be raised and activated.
    void ActivateRequested();
};
