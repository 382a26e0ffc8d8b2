// Turns SIGTERM, SIGHUP and SIGINT (shutdown, logout, Ctrl+C) into a Qt signal on the GUI
// thread, so that they close the main window like the user would.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Received();

private:
    void Drain();

    QSocketNotifier *m_notifier = nullptr;
};
