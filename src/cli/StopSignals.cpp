#include "cli/StopSignals.h"

#include "common/TerminationSignals.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <poll.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
// The signals come in only during a wait: the moment it ends is when the request was taken.
std::optional<std::chrono::steady_clock::time_point> stopTakenAt;

void RequestStop(int) {
    stopRequested = 1;
}

// ppoll with the signals let in for the wait alone, until due at most.
int Poll(pollfd *fds, nfds_t count, std::chrono::steady_clock::time_point due) {
    sigset_t waiting;
    pthread_sigmask(SIG_SETMASK, nullptr, &waiting);
    for (const int signal : TerminationSignals::Numbers)
        sigdelset(&waiting, signal);
    const auto left = std::max(due - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{time_t(seconds.count()),
                           long(std::chrono::nanoseconds(left - seconds).count())};
    const int ready = ppoll(fds, count, &timeout, &waiting);
    if (stopRequested && !stopTakenAt)
        stopTakenAt = std::chrono::steady_clock::now();
    return ready;
}

} // namespace

namespace StopSignals {

void Block() {
    const sigset_t set = TerminationSignals::Set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Unblock() {
    const sigset_t set = TerminationSignals::Set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void CatchAsStopRequest() {
    TerminationSignals::Catch(RequestStop);
}

bool WaitUntil(std::chrono::steady_clock::time_point due) {
    // Once at least, with no time left too: a request already pending is taken here.
    do {
        Poll(nullptr, 0, due);
    } while (!stopRequested && std::chrono::steady_clock::now() < due);
    return !stopRequested;
}

bool WaitWritable(int fd, std::chrono::steady_clock::time_point due) {
    pollfd output{fd, POLLOUT, 0};
    return Poll(&output, 1, due) > 0 && output.revents != 0;
}

bool StopRequested() {
    return stopRequested != 0;
}

std::optional<std::chrono::steady_clock::time_point> StopTakenAt() {
    return stopTakenAt;
}

} // namespace StopSignals
