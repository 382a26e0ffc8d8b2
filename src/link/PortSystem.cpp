#include "link/PortSystem.h"

#include "link/LineErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool ReadCounters(int fd, serial_icounter_struct &counters) {
    return ::ioctl(fd, TIOCGICOUNT, &counters) == 0;
}

} // namespace

int TermiosPortSystem::OpenExclusive(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // flock stops every second opener, root and this process included; TIOCEXCL adds the
    // terminal's own guard where the driver has one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != EINVAL && errno != ENOTTY) {
        ::close(fd);
        return -1;
    }
    serial_icounter_struct counters{};
    if (ReadCounters(fd, counters))
        m_counters.insert(fd, counters);
    return fd;
}

bool TermiosPortSystem::Configure(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    m_originalSettings.insert(fd, settings);
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Non-blocking reads that return at once; the layer waits in poll() itself.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B4800) != 0 || ::cfsetospeed(&settings, B4800) != 0)
        return false;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    // An opening starts with an empty input queue, as a fresh handle does on Windows and as a
    // real port's driver leaves it: bytes that reached the terminal since an earlier opening (the
    // reply to the last run's "L1", a reply that came after a time-out) would otherwise be read
    // as the answer to this opening's first command. The output queue is already empty on a
    // real port, whose lines drained before SendLine returned; on a pseudo-terminal, flushing it
    // would drop the last opening's line that the far end has not taken yet (the exit's "L1").
    ::tcflush(fd, TCIFLUSH);
    return true;
}

void TermiosPortSystem::Close(int fd) {
    m_counters.remove(fd);
    // The device is left as it was found: a console port must not stay at 4800 baud raw.
    if (const auto original = m_originalSettings.constFind(fd);
        original != m_originalSettings.constEnd()) {
        ::tcsetattr(fd, TCSANOW, &*original);
        m_originalSettings.erase(original);
    }
    // The exclusive flag belongs to the terminal, not to this descriptor: clear it, or the
    // next opener is refused while anyone else keeps the terminal open.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

qint64 TermiosPortSystem::Write(int fd, const char *data, qint64 size) {
    return ::write(fd, data, size_t(size));
}

qint64 TermiosPortSystem::Read(int fd, char *data, qint64 size) {
    return ::read(fd, data, size_t(size));
}

short TermiosPortSystem::Wait(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : POLLERR;
    return ready == 0 ? 0 : entry.revents;
}

int TermiosPortSystem::OutputPending(int fd) {
    int pending = 0;
    return ::ioctl(fd, TIOCOUTQ, &pending) == 0 ? pending : -1;
}

int TermiosPortSystem::InputPending(int fd) {
    int pending = 0;
    return ::ioctl(fd, FIONREAD, &pending) == 0 ? pending : 0;
}

quint32 TermiosPortSystem::TakeLineErrors(int fd) {
    serial_icounter_struct now{};
    if (!ReadCounters(fd, now))
        return errno == ENOTTY || errno == EINVAL ? 0 : LineErrorIo; // a pty has no counters
    quint32 word = 0;
    const auto last = m_counters.value(fd, now);
    if (now.overrun != last.overrun || now.buf_overrun != last.buf_overrun)
        word |= LineErrorOverrun;
    if (now.parity != last.parity)
        word |= LineErrorParity;
    if (now.frame != last.frame)
        word |= LineErrorFrame;
    if (now.brk != last.brk)
        word |= LineErrorBreak;
    m_counters.insert(fd, now);
    return word;
}
