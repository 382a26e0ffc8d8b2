/*
 * Serves a simulated multimeter on a pseudo-terminal. Start opens and configures the terminal,
 * optionally links a path to it, and runs Serve on its own thread until Stop wakes it through an
 * eventfd or HangUp closes the line. Serve splits incoming bytes into carriage-return-ended lines,
 * optionally timing them as if they crossed a 4800-baud wire. HandleCommand answers each line from
 * the panel, shaped by the fault schedule into pieces that can be paced byte by byte. The
 * test-side setters and readers share the panel, settings and records with the serving thread
 * under m_mutex, and WaitForCommands sleeps on a condition that is signalled once per command.
 */
#include "Kv5270Simulator.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char CarriageReturn = 13;
constexpr char Dc1 = 17;

timespec ToTimespec(std::chrono::nanoseconds span) {
    // A deadline already passed becomes a zero wait; 1.5 s splits into 1 s and 500000000 ns.
    if (span < std::chrono::nanoseconds::zero())
        span = std::chrono::nanoseconds::zero();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return timespec{time_t(seconds.count()), long((span - seconds).count())};
}

QString SystemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

Kv5270Simulator::Kv5270Simulator() = default;

Kv5270Simulator::~Kv5270Simulator() {
    Stop();
}

bool Kv5270Simulator::Start(const QString &linkPath) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        m_error = SystemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = SystemError("pseudo-terminal");
        CloseTerminal();
        return false;
    }
    m_terminalPath = QString::fromLocal8Bit(name);
    // The simulator keeps its own slave descriptor open, so the terminal outlives each opener's
    // close and its settings persist between opens.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0) {
        m_error = SystemError("terminal");
        CloseTerminal();
        return false;
    }
    // Raw, no echo, the instrument's line settings.
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B4800);
    ::cfsetospeed(&settings, B4800);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!linkPath.isEmpty()) {
        const QFileInfo existing(linkPath);
        // Only a symbolic link is replaced; any other file at the path makes the link fail and
        // Start return false.
        if (existing.isSymLink())
            QFile::remove(linkPath);
        if (!QFile::link(m_terminalPath, linkPath)) {
            m_error = QStringLiteral("cannot make the link %1").arg(linkPath);
            CloseTerminal();
            return false;
        }
        m_linkPath = linkPath;
    }

    // Every close of the terminal by anyone is noticed, so that an opener that died while it
    // held the terminal exclusively does not lock out the next one.
    m_closes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watches the slave's device path for closes, whoever made them.
    if (m_closes < 0 || ::inotify_add_watch(m_closes, name, IN_CLOSE) < 0) {
        m_error = SystemError("inotify");
        CloseTerminal();
        return false;
    }
    // The wake descriptor lets Stop interrupt every poll the serving thread sits in.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_stopping = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void Kv5270Simulator::Stop() {
    if (m_thread.joinable()) {
        // The flag is set before the wake, so the woken thread sees it in its loop checks.
        m_stopping = true;
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    // A second call, as from the destructor, finds no thread, every descriptor at -1 and no link
    // left to remove.
    CloseTerminal();
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (!m_linkPath.isEmpty()) {
        QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
}

void Kv5270Simulator::CloseTerminal() {
    for (int *fd : {&m_master, &m_slave, &m_closes}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void Kv5270Simulator::ReleaseAbandonedExclusiveHold() {
    char events[4096];
    // Drains every pending close event, so the watch stops reporting readable until a new close.
    while (::read(m_closes, events, sizeof events) > 0) {
    }
    // The terminal's exclusive flag outlives its setter: the kernel keeps it while this side
    // holds the terminal. Whoever set it also holds the advisory lock on the device; when that
    // lock is free, the holder is gone and the flag is cleared for the next opener.
    int exclusive = 0;
    if (::ioctl(m_slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    // A held lock means the setter still lives, so the flag stays.
    if (::flock(m_slave, LOCK_EX | LOCK_NB) != 0)
        return;
    ::ioctl(m_slave, TIOCNXCL);
    ::flock(m_slave, LOCK_UN);
}

void Kv5270Simulator::SetPacing(bool on) {
    std::lock_guard lock(m_mutex);
    m_pacing = on;
}

void Kv5270Simulator::SetReplying(bool on) {
    std::lock_guard lock(m_mutex);
    m_replying = on;
}

void Kv5270Simulator::SetDc1(bool on) {
    std::lock_guard lock(m_mutex);
    m_dc1 = on;
}

void Kv5270Simulator::SetNoisy(bool on) {
    std::lock_guard lock(m_mutex);
    m_noisy = on;
}

void Kv5270Simulator::SetReplyDelayMs(int delay) {
    std::lock_guard lock(m_mutex);
    m_replyDelayMs = qMax(0, delay);
}

void Kv5270Simulator::SetHangupAfter(int answers) {
    std::lock_guard lock(m_mutex);
    // A negative count never hangs up. A count of 2 answers two commands fully, then the third
    // gets half its reply and the line dies; counting restarts at each call.
    m_hangupAfter = answers;
    m_answered = 0;
}

void Kv5270Simulator::SetIdentity(const QString &identity) {
    std::lock_guard lock(m_mutex);
    m_panel.SetIdentity(identity);
}

void Kv5270Simulator::SetInput(double value) {
    std::lock_guard lock(m_mutex);
    m_panel.SetInput(value);
}

void Kv5270Simulator::SetWandering(bool on) {
    std::lock_guard lock(m_mutex);
    m_panel.SetWandering(on);
}

void Kv5270Simulator::PressKeys(const QStringList &commands) {
    std::lock_guard lock(m_mutex);
    // Commands go straight to the panel, like keys pressed on its front, without touching the line
    // or the records.
    for (const QString &command : commands)
        m_panel.Execute(command);
}

void Kv5270Simulator::QueueReadings(const QStringList &readings) {
    std::lock_guard lock(m_mutex);
    m_panel.QueueReadings(readings);
}

void Kv5270Simulator::SetCountingReadings(bool on) {
    std::lock_guard lock(m_mutex);
    m_counting = on;
    m_readingCount = 0;
}

void Kv5270Simulator::SetFaultSchedule(quint32 seed, int percent, int replyTimeoutMs) {
    std::lock_guard lock(m_mutex);
    m_faults.SetSchedule(seed, percent);
    m_faults.SetReplyTimeoutMs(replyTimeoutMs);
}

void Kv5270Simulator::SetFaultKinds(const QList<ReplyFault> &kinds) {
    std::lock_guard lock(m_mutex);
    m_faults.SetKinds(kinds);
}

void Kv5270Simulator::QueueFaults(const QList<ReplyFault> &faults) {
    std::lock_guard lock(m_mutex);
    m_faults.Queue(faults);
}

QList<SentReply> Kv5270Simulator::SentReplies() const {
    std::lock_guard lock(m_mutex);
    return m_sentReplies;
}

void Kv5270Simulator::SetReplyObserver(std::function<void(const SentReply &)> observer) {
    std::lock_guard lock(m_mutex);
    m_replyObserver = std::move(observer);
}

void Kv5270Simulator::QueueRawReplies(const QList<QByteArray> &replies) {
    std::lock_guard lock(m_mutex);
    m_rawReplies += replies;
}

Kv5270Panel Kv5270Simulator::Panel() const {
    std::lock_guard lock(m_mutex);
    return m_panel;
}

QList<ReceivedCommand> Kv5270Simulator::Commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

QByteArray Kv5270Simulator::ReceivedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void Kv5270Simulator::ClearRecords() {
    std::lock_guard lock(m_mutex);
    m_commands.clear();
    m_received.clear();
    m_sentReplies.clear();
}

bool Kv5270Simulator::WaitForCommands(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // Returns false when the deadline passes first; HandleCommand notifies after each recorded
    // command.
    return m_commandArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_commands.size() >= count; });
}

void Kv5270Simulator::SetCommandObserver(std::function<void(const ReceivedCommand &)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

bool Kv5270Simulator::WaitUntil(Clock::time_point deadline) {
    pollfd wake{m_wake, POLLIN, 0};
    while (!m_stopping) {
        const auto left = deadline - Clock::now();
        // True only on reaching the deadline; false means Stop is under way and the caller gives
        // up.
        if (left <= Clock::duration::zero())
            return true;
        const timespec timeout = ToTimespec(left);
        ::ppoll(&wake, 1, &timeout, nullptr);
    }
    return false;
}

bool Kv5270Simulator::WriteAll(const char *data, qsizetype size) {
    pollfd entries[2] = {{m_master, POLLOUT, 0}, {m_wake, POLLIN, 0}};
    // Partial writes advance through the data. EAGAIN, EINTR or a zero count waits for room on the
    // master or for the wake; any other error fails.
    while (size > 0 && !m_stopping) {
        const ssize_t count = ::write(m_master, data, size_t(size));
        if (count > 0) {
            data += count;
            size -= count;
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            ::poll(entries, 2, -1);
        }
    }
    return size == 0;
}

void Kv5270Simulator::Serve() {
    pollfd entries[3] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}, {m_closes, POLLIN, 0}};
    QByteArray line;
    // When the last received byte would have finished crossing a 4800-baud line.
    Clock::time_point lineFree = Clock::now();
    while (!m_stopping && !m_hungUp) {
        if (::poll(entries, 3, -1) < 0 && errno != EINTR)
            return;
        if (m_stopping)
            return;
        // m_busy spans the whole handling of a read, so Idle does not report idle between taking
        // bytes and replying to them.
        m_busy = true;
        // Closes first: one that came before a command is dealt with before its reply.
        if (entries[2].revents & POLLIN)
            ReleaseAbandonedExclusiveHold();
        char buffer[256];
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        // Nothing to read, as when only the close watch roused poll.
        if (count <= 0) {
            m_busy = false;
            continue;
        }
        const Clock::time_point readAt = Clock::now();
        bool paced;
        {
            std::lock_guard lock(m_mutex);
            m_received.append(buffer, count);
            paced = m_pacing;
        }
        for (ssize_t i = 0; i < count && !m_stopping && !m_hungUp; ++i) {
            // A pty delivers at once; the bytes are taken to arrive one byte-time apart.
            lineFree = paced ? std::max(readAt, lineFree) + ByteTime : readAt;
            // The carriage return ends the line and is not part of it; no other byte is dropped
            // here.
            if (buffer[i] != CarriageReturn) {
                line.append(buffer[i]);
                continue;
            }
            HandleCommand(line, lineFree);
            line.clear();
            // Handling waits and replies, so bytes already in the buffer must not be taken to have
            // arrived in the past.
            lineFree = std::max(lineFree, Clock::now());
        }
        m_busy = false;
    }
}

bool Kv5270Simulator::Idle() const {
    int unread = 0;
    return !m_busy && m_master >= 0 && ::ioctl(m_master, FIONREAD, &unread) == 0 && unread == 0;
}

void Kv5270Simulator::HandleCommand(const QByteArray &line, Clock::time_point arrival) {
    // A command counts as arrived only once its last byte has; a stop during the wait drops it
    // unrecorded.
    if (!WaitUntil(arrival))
        return;
    const ReceivedCommand received{line, arrival};
    bool replying, paced, hangUp;
    int delayMs;
    SentReply sent;
    QList<ReplyPiece> pieces;
    std::function<void(const ReceivedCommand &)> observer;
    std::function<void(const SentReply &)> replyObserver;
    {
        std::lock_guard lock(m_mutex);
        m_commands.append(received);
        observer = m_observer;
        replyObserver = m_replyObserver;
        replying = m_replying;
        paced = m_pacing;
        delayMs = m_replyDelayMs;
        // Decided before the increment, so a limit of n lets exactly n commands through whole.
        hangUp = m_hangupAfter >= 0 && m_answered >= m_hangupAfter;
        ++m_answered;
        if (replying) {
            // Planned under the lock because planning reads and changes the panel, the queues and
            // the fault schedule, which the test side also reaches.
            pieces = PlanReply(line, sent);
            m_sentReplies.append(sent);
        }
    }
    m_commandArrived.notify_all();
    // The observers were copied under the lock and run after it is released, so the simulator's
    // mutex is not held while they run.
    if (observer)
        observer(received);
    // With replying off, the command is recorded but gets no answer, unless it is the one that
    // hangs up; that one sends nothing before the line dies.
    if (!replying && !hangUp)
        return;
    if (replyObserver)
        replyObserver(sent);
    // One command at a time, as the instrument works: the reply to a line that came with
    // another begins once the reply before it is out, after the same delay.
    auto at = std::max(arrival, m_replyEnd) + std::chrono::milliseconds(delayMs);
    if (hangUp) {
        // Half the reply, then the line goes dead.
        QByteArray reply;
        for (const ReplyPiece &piece : pieces)
            reply += piece.bytes;
        // The cut is by bytes of the whole planned reply, so a 10-byte reply sends its first 5.
        SendReply(reply.left(reply.size() / 2), at, paced);
        HangUp();
        return;
    }
    for (const ReplyPiece &piece : pieces) {
        at += piece.pause;
        if (!SendReply(piece.bytes, at, paced))
            return;
        // Paced, the next piece's pause counts from when this piece finished crossing the line;
        // unpaced, it counts from now.
        at = paced
                 ? std::chrono::time_point_cast<Clock::duration>(at + ByteTime * piece.bytes.size())
                 : Clock::now();
    }
    // Reached only when every piece went out; a failed send leaves the previous end.
    m_replyEnd = at;
}

QList<ReplyPiece> Kv5270Simulator::PlanReply(const QByteArray &line, SentReply &sent) {
    sent.command = line;
    // Queued raw replies win over everything: they go out verbatim with no fault, DC1 or noise,
    // and the line itself is not carried out.
    if (!m_rawReplies.isEmpty()) {
        const QByteArray raw = m_rawReplies.takeFirst();
        sent.text = QString::fromLatin1(raw);
        return {{std::chrono::milliseconds(0), raw}};
    }
    const bool query = line == "S?";
    // Counting mode answers "S?" with "1.000 V", "2.000 V" and so on without asking the panel;
    // other lines still reach it.
    QString text = m_counting && query
                       ? QString::number(++m_readingCount) + QStringLiteral(".000 V")
                       : m_panel.Execute(QString::fromLatin1(line));
    // Remembered for stray answers even when the fault below replaces what is sent.
    if (query)
        m_lastReading = text;
    sent.fault = m_faults.Next();
    if (sent.fault == ReplyFault::Garbage)
        text = m_faults.Garbage();
    sent.text = text;
    const QByteArray stray =
        sent.fault == ReplyFault::Foreign ? StrayAnswer(line, m_dc1) : QByteArray();
    // Garbage replaced the text before framing, so it still gets the noise and DC1 bytes.
    return m_faults.Pieces(sent.fault, ReplyBytes(text.toLatin1(), m_dc1, m_noisy), stray);
}

QByteArray Kv5270Simulator::ReplyBytes(QByteArray text, bool dc1, bool noisy) {
    // For "1.2 V", the pair goes after "1.", one byte goes in front and CR LF at the end; DC1,
    // when on, comes last.
    if (noisy) {
        // Bytes below 32 that a receiver must drop, the line ends of a chatty instrument among
        // them.
        text.insert(text.size() / 2, "\x07\x1b");
        text.prepend("\x02");
        text.append("\r\n");
    }
    if (dc1)
        text.append(Dc1);
    return text;
}

QByteArray Kv5270Simulator::StrayAnswer(const QByteArray &line, bool dc1) {
    static const QByteArrayList stateQueries = {"F?", "M?", "R?", "D?"};
    QStringList answers;
    // Candidates are answers that a different command would give: for "S?" the identity and the
    // function name, for "F?" the identity and the last reading.
    if (line != "I?")
        answers << m_panel.Execute(QStringLiteral("I?"));
    if (!stateQueries.contains(line))
        answers << m_panel.Execute(QStringLiteral("F?"));
    if (line != "S?")
        answers << (m_lastReading.isEmpty() ? QStringLiteral("0.000 V") : m_lastReading);
    return ReplyBytes(answers.at(m_faults.Pick(int(answers.size()))).toLatin1(), dc1, false);
}

bool Kv5270Simulator::SendReply(const QByteArray &bytes, Clock::time_point start, bool paced) {
    if (!paced)
        return WaitUntil(start) && WriteAll(bytes.constData(), bytes.size());
    // Byte i goes out at start plus i+1 byte-times, so the last byte lands when a real line would
    // have finished carrying it.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each byte is handed over when it would have finished crossing the line.
        if (!WaitUntil(start + ByteTime * (i + 1)) || !WriteAll(bytes.constData() + i, 1))
            return false;
    }
    return true;
}

void Kv5270Simulator::HangUp() {
    // The flag first: whoever sees the line die may ask at once whether it was hung up.
    m_hungUp = true;
    // Closing every descriptor ends the line for the opener, and Serve's loop stops on the flag.
    CloseTerminal();
}
