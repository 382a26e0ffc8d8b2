#include "RS232.h"

#include "PortNames.h"
#include "Windows1252.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char CarriageReturn = 13;
constexpr char Dc1 = 17;
// 4800 baud, 10 bits a byte (start, 8 data, stop).
constexpr auto ByteTime = std::chrono::microseconds(10 * 1000000 / 4800);
// Longest single wait, so that line errors of a silent real port are still noticed promptly.
constexpr int WaitSliceMs = 100;
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    // Rounded up: a wait that ends just before the deadline would only spin once more.
    return int(std::chrono::ceil<milliseconds>(left).count());
}

} // namespace

RS232::RS232()
    : m_ownSystem(std::make_unique<TermiosPortSystem>())
    , m_system(*m_ownSystem) {}

RS232::RS232(PortSystem &system)
    : m_system(system) {}

RS232::~RS232() {
    if (ComHandle >= 0)
        CloseComPort();
}

QString RS232::DevicePath(const QString &deviceName) const {
    return ResolvePort(deviceName, m_assignments).path;
}

qint16 RS232::OpenComPort(const QString &deviceName) {
    // One port at a time: while one is held, any other opening is refused like a held port,
    // so the holder keeps its descriptor and its lock.
    if (ComHandle >= 0)
        return 3;
    const QString path = DevicePath(deviceName);
    if (path.isEmpty())
        return 3;
    const int fd = m_system.OpenExclusive(QFile::encodeName(path));
    if (fd < 0)
        return 3;
    ComHandle = fd;
    if (!m_system.Configure(fd)) {
        CloseComPort();
        return 1;
    }
    return 0;
}

void RS232::CloseComPort() {
    if (ComHandle < 0)
        return;
    m_system.Close(ComHandle);
    ComHandle = -1;
}

quint32 RS232::SendLine(const QString &command) {
    if (ComHandle < 0)
        return LineErrorIo;
    QByteArray line = Windows1252::Encode(command);
    if (line.size() > MaxCommandLength)
        return LineErrorTooLong;
    line.append(CarriageReturn);

    // The drain is bounded: the line's own time at 4800 baud plus 2 s.
    const auto deadline = Clock::now() + ByteTime * line.size() + std::chrono::seconds(2);
    qint64 written = 0;
    while (written < line.size()) {
        const qint64 count =
            m_system.Write(ComHandle, line.constData() + written, line.size() - written);
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return LineErrorIo;
        if (Clock::now() >= deadline)
            return LineErrorIo;
        const short events =
            m_system.Wait(ComHandle, POLLOUT, qMin(MillisecondsUntil(deadline), WaitSliceMs));
        if (events & HangUpEvents)
            return LineErrorIo;
    }

    for (;;) {
        const quint32 word = m_system.TakeLineErrors(ComHandle);
        if (word != 0)
            return word;
        const int pending = m_system.OutputPending(ComHandle);
        if (pending == 0)
            return 0;
        if (pending < 0 || Clock::now() >= deadline)
            return LineErrorIo;
        std::this_thread::sleep_for(qMin<Clock::duration>(ByteTime * pending, milliseconds(20)));
    }
}

quint32 RS232::ReadReply(QString &reply, qint16 &ReplyComplete) {
    reply.clear();
    if (ComHandle < 0)
        return LineErrorIo;
    const auto deadline = Clock::now() + milliseconds(ReplyTimeoutMs);
    bool hungUp = false;
    // One byte per read: whatever follows a DC1 stays queued for the next reply.
    for (;;) {
        const quint32 word = m_system.TakeLineErrors(ComHandle);
        if (word != 0)
            return word;
        char byte = 0;
        const qint64 count = m_system.Read(ComHandle, &byte, 1);
        if (count == 1) {
            if (byte == Dc1) {
                ReplyComplete = 1;
                return 0;
            }
            if (quint8(byte) >= 32)
                reply.append(Windows1252::Decode(quint8(byte)));
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return LineErrorIo;
        } else if (hungUp) {
            // The far end is gone and nothing more is queued.
            return LineErrorIo;
        } else {
            const int waitMs = qMin(MillisecondsUntil(deadline), WaitSliceMs);
            if (waitMs > 0 && (m_system.Wait(ComHandle, POLLIN, waitMs) & HangUpEvents))
                hungUp = true;
        }
        // The deadline holds whatever the line did: a dead device that keeps handing over
        // bytes must not keep the caller here.
        if (Clock::now() >= deadline)
            return hungUp ? LineErrorIo : 0;
    }
}
