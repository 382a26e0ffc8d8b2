// The requests to end a program (SIGTERM, SIGHUP, SIGINT: shutdown, logout, Ctrl+C), caught the
// same way by the window, the command line and the simulator. A signal the program was started
// with ignored stays ignored, so that a program started under nohup outlives its terminal.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// While it lives, the requests become one Qt signal on the thread that made it, so that a
// program ends them through its event loop.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    static constexpr int Numbers[] = {SIGTERM, SIGHUP, SIGINT};
    // The same as a set, for a mask.
    static sigset_t Set();
    // From now on, handler takes each of them, but those the program was started with ignored.
    static void Catch(void (*handler)(int));

signals:
    void Received();

private:
    void Drain();

    QSocketNotifier *m_notifier = nullptr;
};
