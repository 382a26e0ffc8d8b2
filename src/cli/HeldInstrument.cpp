/*
 * Keeps one DirectLink open for serve and lends it to clients through Run, which first reopens a
 * closed port and, when the work fails, closes it and starts a one-second retry timer. Each tick
 * starts a detection thread that opens quietly; when it ends, this object's thread waits for it,
 * drops it and, if the instrument answered, stops the timer and emits Answering. While that thread
 * exists Run refuses at once with NoInstrument, so commands do not touch the link the thread is
 * using.
 */
#include "cli/HeldInstrument.h"

#include "cli/Console.h"
#include "link/LinkFailure.h"

namespace {

// How often a lost link is tried again when no command comes.
constexpr int RetryMs = 1000;

} // namespace

HeldInstrument::HeldInstrument(Console &console, Prompts &prompts, const QString &port)
    : m_console(console)
    , m_direct(console, prompts, port)
    , m_where(QStringLiteral("%1 (%2)").arg(port, m_direct.Device())) {
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HeldInstrument::Retry);
}

HeldInstrument::~HeldInstrument() {
    // Close waits for a running detection before the link it uses is destroyed.
    Close();
}

int HeldInstrument::Open() {
    return m_direct.Open();
}

void HeldInstrument::Close() {
    m_retry.stop();
    if (m_detection) {
        // Blocks until the thread's quiet Open returns, which can last as long as detecting an
        // instrument that stays silent.
        m_detection->wait();
        m_detection.reset();
    }
    m_direct.Close();
}

ClientSessionOutcome HeldInstrument::Run(const std::function<bool()> &work) {
    // Nothing waits behind the retry's detection.
    if (m_detection)
        return ClientSessionOutcome::NoInstrument;
    // A handle below 0 means the port is closed, after LinkLost or a failed opening; the command
    // tries a quiet reopen itself instead of waiting for the timer.
    if (m_direct.Link().Serial().ComHandle < 0 && !Reopen())
        return Unavailable();
    if (work())
        return ClientSessionOutcome::Done;
    // Any work that returns false counts as a lost link: the port closes and the retries start.
    LinkLost();
    return ClientSessionOutcome::Failed;
}

ClientSessionOutcome HeldInstrument::Take(bool series, TakenReading &taken) {
    QString text;
    const ClientSessionOutcome outcome =
        Run([&] { return m_direct.Measure(text, true) == ExitDone; });
    if (outcome != ClientSessionOutcome::Done)
        return outcome;
    taken = TakenReading();
    taken.kind = series ? TakenReading::Kind::SeriesNext : TakenReading::Kind::OneShot;
    taken.reading = text;
    // Emitted before returning, for a single reading and for one of a series alike.
    emit ReadingTaken(
        MakeRecordedReading(text, {}, {}, series, OneShotSeconds(taken.time), taken.time));
    return outcome;
}

void HeldInstrument::LinkLost() {
    m_console.Complain(QStringLiteral("the link to the instrument on %1 is lost (%2); it is "
                                      "detected again")
                           .arg(m_where, m_direct.Failure()));
    m_direct.Close();
    // Starting a timer that already runs restarts its interval.
    m_retry.start();
}

bool HeldInstrument::Reopen() {
    if (m_direct.Open(true) != ExitDone)
        return false;
    Reopened();
    return true;
}

void HeldInstrument::Retry() {
    // A tick while a detection runs is dropped, so at most one thread exists.
    if (m_detection)
        return;
    // m_detected is written on the new thread and read only in the finished handler, after wait.
    m_detection.reset(QThread::create([this] { m_detected = m_direct.Open(true) == ExitDone; }));
    // With this as context, the handler runs queued on this object's thread, not on the detection
    // thread.
    connect(m_detection.get(), &QThread::finished, this, [this] {
        m_detection->wait();
        m_detection.reset();
        if (m_detected)
            Reopened();
    });
    m_detection->start();
}

void HeldInstrument::Reopened() {
    m_retry.stop();
    m_console.Complain(QStringLiteral("the instrument on %1 answers again").arg(m_where));
    emit Answering();
}

ClientSessionOutcome HeldInstrument::Unavailable() {
    const Protocol &link = m_direct.Link();
    // Nonzero at the last opening means the port did not open; zero means it opened but no
    // instrument answered.
    return link.OpenResult != 0 ? ClientSessionOutcome::PortUnavailable
                                : ClientSessionOutcome::NoInstrument;
}

QString HeldInstrument::Describe(ClientSessionOutcome outcome) const {
    const QString &port = m_direct.Link().Port();
    switch (outcome) {
    case ClientSessionOutcome::PortUnavailable:
        return DescribeUnopenedPort(m_direct.Doctor(), port, m_direct.Device());
    case ClientSessionOutcome::NoInstrument:
        // While the retry's thread runs, NoInstrument came from Run's refusal, so the text says
        // detection is under way.
        if (m_detection)
            return DescribeDetection(m_direct.Device());
        return DescribeMissingInstrument(port, m_direct.Device());
    case ClientSessionOutcome::Failed:
    case ClientSessionOutcome::ListFull:
        break;
    case ClientSessionOutcome::Done:
        return {};
    }
    // Failed and ListFull are both told as the last failed transaction.
    return m_direct.Failure();
}
