#include "StopSignals.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <poll.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP};

void RequestStop(int) {
    stopRequested = 1;
}

sigset_t HandledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : Handled)
        sigaddset(&set, signal);
    return set;
}

} // namespace

namespace StopSignals {

void Block() {
    const sigset_t set = HandledSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Unblock() {
    const sigset_t set = HandledSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void CatchAsStopRequest() {
    for (const int signal : Handled) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool WaitUntil(std::chrono::steady_clock::time_point due) {
    // The signals are let in only for the wait itself.
    sigset_t waiting;
    pthread_sigmask(SIG_SETMASK, nullptr, &waiting);
    for (const int signal : Handled)
        sigdelset(&waiting, signal);
    // Once at least, with no time left too: a request already pending is taken here.
    do {
        const auto left = std::max(due - std::chrono::steady_clock::now(),
                                   std::chrono::steady_clock::duration::zero());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{time_t(seconds.count()),
                               long(std::chrono::nanoseconds(left - seconds).count())};
        ppoll(nullptr, 0, &timeout, &waiting);
    } while (!stopRequested && std::chrono::steady_clock::now() < due);
    return !stopRequested;
}

bool StopRequested() {
    return stopRequested != 0;
}

} // namespace StopSignals
