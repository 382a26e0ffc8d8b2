#include "common/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe work: it writes one byte into a socket pair,
// whose other end the event loop watches.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    // The interrupted code may be about to read errno: a failed write here must not change it.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

bool Ignored(int number) {
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

} // namespace

sigset_t TerminationSignals::Set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : Numbers)
        sigaddset(&set, number);
    return set;
}

void TerminationSignals::Catch(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : Numbers) {
        if (!Ignored(number))
            ::sigaction(number, &action, nullptr);
    }
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    Catch(OnSignal);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    // Only the signals caught go back to their default: an ignored one stays ignored.
    for (const int number : Numbers) {
        if (!Ignored(number))
            ::signal(number, SIG_DFL);
    }
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::Drain() {
    char bytes[16];
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    emit Received();
}
