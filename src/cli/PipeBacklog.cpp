#include "cli/PipeBacklog.h"

#include "cli/StopSignals.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long a reader may take nothing at the end of a run, and how long a stop signal lets the
// last rows wait for it.
constexpr auto ReaderPatience = std::chrono::seconds(1);

} // namespace

PipeBacklog::Result PipeBacklog::Append(const QByteArray &bytes) {
    m_waiting += bytes;
    if (!Hand())
        return Result::Failed;
    return m_waiting.size() > Bound ? Result::Stalled : Result::Taken;
}

PipeBacklog::Result PipeBacklog::Drain() {
    Clock::time_point progress = Clock::now();
    for (;;) {
        const qsizetype before = m_waiting.size();
        if (!Hand())
            return Result::Failed;
        if (m_waiting.isEmpty())
            return Result::Taken;
        const Clock::time_point now = Clock::now();
        if (m_waiting.size() < before)
            progress = now;
        // A second from the stop request, whatever pipes were waited for since.
        const std::optional<Clock::time_point> stop = StopSignals::StopTakenAt();
        const Clock::time_point due = std::min(
            progress + ReaderPatience, stop ? *stop + ReaderPatience : Clock::time_point::max());
        if (now >= due)
            return Result::Stalled;
        StopSignals::WaitWritable(m_fd, due);
    }
}

bool PipeBacklog::Hand() {
    // A pipe that polls writable takes PIPE_BUF bytes without blocking, whether or not its
    // descriptor is non-blocking (standard output is shared with others: its flags stay).
    qsizetype taken = 0;
    bool written = true;
    while (taken < m_waiting.size()) {
        pollfd output{m_fd, POLLOUT, 0};
        if (::poll(&output, 1, 0) <= 0 || output.revents == 0)
            break;
        const size_t size = size_t(std::min<qsizetype>(m_waiting.size() - taken, PIPE_BUF));
        const ssize_t count = ::write(m_fd, m_waiting.constData() + taken, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            break;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            written = false;
            break;
        }
        taken += count;
    }
    const int error = errno;
    m_waiting.remove(0, taken);
    errno = error;
    return written;
}
