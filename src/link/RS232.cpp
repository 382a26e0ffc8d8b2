#include "link/RS232.h"

#include "link/PortNames.h"
#include "link/Windows1252.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace {

using Clock = PortSystem::Clock;
using std::chrono::milliseconds;

constexpr char CarriageReturn = 13;
constexpr char Dc1 = 17;
// 4800 baud, 10 bits a byte (start, 8 data, stop).
constexpr auto ByteTime = std::chrono::microseconds(10 * 1000000 / 4800);
// Longest single wait, so that line errors of a silent real port are still noticed promptly.
constexpr int WaitSliceMs = 100;
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

int MillisecondsUntil(PortSystem &system, Clock::time_point deadline) {
    const auto left = deadline - system.Now();
    if (left <= Clock::duration::zero())
        return 0;
    // Rounded up: a wait that ends just before the deadline would only spin once more.
    return int(std::chrono::ceil<milliseconds>(left).count());
}

// Takes the bytes of one reply until its DC1 (ended is then set), the deadline, a line error or a
// hang-up; its characters go to text when one is given. Returns the line-error word that ended
// it, else 0.
quint32 ReceiveUntilDc1(PortSystem &system, int fd, Clock::time_point deadline, QString *text,
                        bool &ended) {
    bool hungUp = false;
    // One byte per read: whatever follows a DC1 stays queued for the next reply.
    for (;;) {
        const quint32 word = system.TakeLineErrors(fd);
        if (word != 0)
            return word;
        char byte = 0;
        const qint64 count = system.Read(fd, &byte, 1);
        if (count == 1) {
            if (byte == Dc1) {
                ended = true;
                return 0;
            }
            if (text && quint8(byte) >= 32)
                text->append(Windows1252::Decode(quint8(byte)));
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return LineErrorIo;
        } else if (hungUp) {
            // The far end is gone and nothing more is queued.
            return LineErrorIo;
        } else {
            const int waitMs = qMin(MillisecondsUntil(system, deadline), WaitSliceMs);
            if (waitMs > 0 && (system.Wait(fd, POLLIN, waitMs) & HangUpEvents))
                hungUp = true;
        }
        // The deadline holds whatever the line did: a dead device that keeps handing over
        // bytes must not keep the caller here.
        if (system.Now() >= deadline)
            return hungUp ? LineErrorIo : 0;
    }
}

} // namespace

RS232::RS232()
    : m_ownSystem(std::make_unique<TermiosPortSystem>())
    , m_observed(*m_ownSystem)
    , m_system(m_observed) {}

RS232::RS232(PortSystem &system)
    : m_observed(system)
    , m_system(m_observed) {}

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
    m_device = path;
    // A device out of step keeps the lines it may still answer late; any other owes nothing.
    if (!OutOfStep())
        m_repliesOwed.clear();
    if (!m_system.Configure(fd)) {
        CloseComPort();
        return 1;
    }
    return 0;
}

void RS232::CloseComPort() {
    if (ComHandle < 0)
        return;
    // The opening's flush cannot catch a reply still on its way when the next opening comes
    // (the second reply of a command holding a CR, the reply to the exit's "L1"): such a reply
    // is read and dropped here, when the line is in step and the reply comes within one
    // reply's time on the line. A later one is the next opening's to drop.
    if (!m_repliesOwed.empty() && !OutOfStep()) {
        if (m_watcher)
            m_watcher->WaitBegins();
        const auto deadline = m_system.Now() + milliseconds(qMin(CloseWaitMs, m_replyTimeoutMs));
        while (!m_repliesOwed.empty()) {
            bool ended = false;
            if (ReceiveUntilDc1(m_system, ComHandle, deadline, nullptr, ended) != 0 || !ended) {
                LoseStep();
                break;
            }
            m_repliesOwed.pop_front();
        }
        if (m_watcher)
            m_watcher->WaitEnds();
    }
    m_system.Close(ComHandle);
    ComHandle = -1;
    if (m_watcher)
        m_watcher->PortClosed();
}

quint32 RS232::SendLine(const QString &command) {
    if (ComHandle < 0)
        return LineErrorIo;
    QByteArray line = Windows1252::Encode(command);
    if (line.size() > MaxCommandLength)
        return LineErrorTooLong;
    line.append(CarriageReturn);
    // Each CR ends a command line, which the instrument answers.
    m_linesOfLastCommand = int(line.count(CarriageReturn));
    const quint32 word = WriteAndDrain(line);
    // Owed from when the line has left. A line not out whole leaves what the instrument got, and
    // so what it will answer, unknown: at most one reply per line.
    m_repliesOwed.insert(m_repliesOwed.end(), m_linesOfLastCommand, m_system.Now());
    if (word != 0)
        LoseStep();
    return word;
}

quint32 RS232::WriteAndDrain(const QByteArray &line) {
    // The drain is bounded: the line's own time at 4800 baud plus 2 s.
    const auto deadline = m_system.Now() + ByteTime * line.size() + std::chrono::seconds(2);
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
        if (m_system.Now() >= deadline)
            return LineErrorIo;
        const short events = m_system.Wait(
            ComHandle, POLLOUT, qMin(MillisecondsUntil(m_system, deadline), WaitSliceMs));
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
        if (pending < 0 || m_system.Now() >= deadline)
            return LineErrorIo;
        std::this_thread::sleep_for(qMin<Clock::duration>(ByteTime * pending, milliseconds(20)));
    }
}

quint32 RS232::ReadReply(QString &reply, qint16 &ReplyComplete) {
    qint16 complete = 0;
    const quint32 word = ReadReplyBefore(ReplyDeadline(), reply, complete);
    if (complete == 1) {
        ReplyComplete = 1;
        ReplyTaken();
    }
    return word;
}

Clock::time_point RS232::ReplyDeadline() {
    return m_system.Now() + milliseconds(m_replyTimeoutMs);
}

quint32 RS232::ReadReplyBefore(Clock::time_point deadline, QString &reply, qint16 &ReplyComplete) {
    reply.clear();
    if (ComHandle < 0)
        return LineErrorIo;
    bool ended = false;
    const quint32 word = ReceiveUntilDc1(m_system, ComHandle, deadline, &reply, ended);
    // The rest of a reply that missed its time-out, or that a line error cut, may still come,
    // and would be read as the answer to the next line.
    if (!ended) {
        LoseStep();
        return word;
    }
    ReplyComplete = 1;
    return 0;
}

void RS232::ReplyTaken() {
    if (!m_repliesOwed.empty())
        m_repliesOwed.pop_front();
}

bool RS232::InStep() {
    if (!m_repliesOwed.empty() || OutOfStep())
        return false;
    return ComHandle < 0 || m_system.InputPending(ComHandle) == 0;
}

int RS232::DropUnaskedReplies() {
    int dropped = 0;
    if (ComHandle < 0 || !m_repliesOwed.empty() || OutOfStep())
        return dropped;
    // One deadline for them all: a line that keeps handing over bytes does not hold us here.
    const auto deadline = m_system.Now() + milliseconds(qMin(CloseWaitMs, m_replyTimeoutMs));
    while (m_system.InputPending(ComHandle) > 0) {
        bool ended = false;
        if (ReceiveUntilDc1(m_system, ComHandle, deadline, nullptr, ended) != 0 || !ended) {
            LoseStep();
            break;
        }
        ++dropped;
    }
    return dropped;
}

int RS232::DropLateReplies() {
    int dropped = 0;
    if (ComHandle < 0)
        return dropped;
    // The instrument answers in order, so the last line owed is the last to be answered.
    const auto lateness = milliseconds(m_replyTimeoutMs + LateReplyMs());
    bool waited = false;
    while (!m_repliesOwed.empty()) {
        const auto lastChance = m_repliesOwed.back() + lateness;
        if (m_system.Now() >= lastChance)
            break;
        if (!waited && m_watcher)
            m_watcher->WaitBegins();
        waited = true;
        bool ended = false;
        if (ReceiveUntilDc1(m_system, ComHandle, lastChance, nullptr, ended) != 0 || !ended) {
            LoseStep();
            break;
        }
        m_repliesOwed.pop_front();
        ++dropped;
    }
    if (waited && m_watcher)
        m_watcher->WaitEnds();
    // What has not come by now is lost.
    m_repliesOwed.clear();
    return dropped;
}

bool RS232::OutOfStep() const {
    return !m_outOfStepDevice.isEmpty() && m_outOfStepDevice == m_device;
}

void RS232::Resynchronised() {
    m_outOfStepDevice.clear();
    while (m_repliesOwed.size() > size_t(qMax(m_linesOfLastCommand - 1, 0)))
        m_repliesOwed.pop_front();
}

void RS232::LoseStep() {
    // What is owed stays: those replies may still come, late, until DropLateReplies.
    m_outOfStepDevice = m_device;
}

int RS232::ReplyTimeoutMsFromEnvironment() {
    bool valid = false;
    const int milliseconds = qEnvironmentVariableIntValue("AMPELIO_REPLY_TIMEOUT_MS", &valid);
    return valid && milliseconds > 0 ? milliseconds : ReplyTimeoutMs;
}
