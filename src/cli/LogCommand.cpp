#include "cli/LogCommand.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/DirectLink.h"
#include "cli/LogOutput.h"
#include "cli/RunSummary.h"
#include "cli/StopSignals.h"
#include "cli/WindowLink.h"
#include "common/SeriesPacing.h"

#include <QDateTime>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How often a lost port is tried again.
constexpr auto RetryPause = std::chrono::seconds(1);

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

class Log {
public:
    Log(const CliOptions &options, Console &console, Prompts &prompts)
        : m_options(options)
        , m_console(console)
        , m_direct(console, prompts, options.port)
        , m_output(options, console, m_direct) {}

    int Run();

private:
    // False when the run ends before its first reading, with code.
    bool Prepare(int &code);
    // One slot, the `slot`-th since the run began: a reading, or the row of its failure. False
    // when the run must end with code.
    bool TakeReading(qint64 slot, int &code);
    // After a failure: the port opened again once the instrument answers. False when a stop
    // was requested or the duration ran out meanwhile.
    bool Reopen();
    bool TimeLeft(Clock::time_point at) const {
        return !m_options.durationSeconds ||
               at - m_pacing.Start() < Seconds(*m_options.durationSeconds);
    }

    const CliOptions &m_options;
    Console &m_console;
    DirectLink m_direct;
    LogOutput m_output;
    // Late slots are skipped.
    SeriesPacing m_pacing;
    // A resumed log's seconds go on from its first row.
    double m_startSeconds = 0;
    qint64 m_taken = 0;
    qint64 m_skipped = 0;
    RunSummary m_summary;
};

bool Log::Prepare(int &code) {
    WindowLink window(m_console);
    if (window.Serves(m_direct.Device())) {
        m_console.Complain(
            QStringLiteral("the Ampelio window uses %1 (%2): log on another port, or close the "
                           "window")
                .arg(m_options.port, m_direct.Device()));
        code = ExitPortNotOpened;
        return false;
    }
    if (!m_output.Open(code))
        return false;
    // Standard output holds the rows alone when programs read it.
    if (!m_options.json && m_options.csvPath != QLatin1String("-"))
        m_console.EnableStatusDisplay();
    code = m_direct.Open();
    return code == ExitDone;
}

int Log::Run() {
    int code = ExitDone;
    if (!Prepare(code))
        return code;
    const Clock::duration interval = Seconds(m_options.intervalSeconds);
    m_pacing = SeriesPacing(Clock::now(), interval, LateSlots::Skip);
    // The seconds go on in the file the rows are numbered in.
    m_startSeconds = m_output.Resumed().SecondsAt(QDateTime::currentDateTime());
    qint64 slot = 0;
    for (;;) {
        const Clock::time_point due =
            interval > Clock::duration::zero() ? m_pacing.Due(slot) : Clock::now();
        if (!TimeLeft(due) || !StopSignals::WaitUntil(due))
            break;
        slot = m_pacing.SlotToTake(slot, Clock::now(), m_skipped);
        const bool measured = TakeReading(slot, code);
        ++slot;
        if (code != ExitDone || (m_options.count && m_taken >= *m_options.count))
            break;
        if (!measured && !Reopen())
            break;
    }
    m_direct.Close();
    code = m_output.Finish(code, m_summary);
    m_summary.SetMissed(m_skipped);
    m_console.Tell(m_summary.Text());
    return code;
}

bool Log::TakeReading(qint64 slot, int &code) {
    QString reading;
    const int measured = m_direct.Measure(reading);
    const QDateTime now = QDateTime::currentDateTime();
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_pacing.Start()).count();
    const double seconds = m_startSeconds + elapsed;
    RecordedReading row;
    if (measured == ExitDone) {
        row = MakeRecordedReading(reading, {}, {}, true, seconds, now);
        m_output.Mark(row,
                      m_options.intervalSeconds > 0
                          ? std::optional<double>(double(slot) * m_options.intervalSeconds)
                          : std::nullopt,
                      elapsed);
        ++m_taken;
        m_summary.Add(row);
    } else if (m_options.keepGoing) {
        m_summary.AddFailed();
        row = FailedReadingRow(m_direct.Failure(), seconds);
    } else {
        m_summary.AddFailed();
        code = measured;
        return false;
    }
    if (!m_output.Write(row, code))
        return false;
    m_console.ShowStatus(
        m_taken == 1 ? QStringLiteral("1 reading from %1").arg(m_options.port)
                     : QStringLiteral("%1 readings from %2").arg(m_taken).arg(m_options.port));
    return measured == ExitDone;
}

bool Log::Reopen() {
    m_direct.Close();
    if (m_direct.Open(true) == ExitDone)
        return true;
    const QString where = QStringLiteral("%1 (%2)").arg(m_options.port, m_direct.Device());
    m_console.Complain(QStringLiteral("waiting for the instrument on %1").arg(where));
    for (;;) {
        const Clock::time_point retry = Clock::now() + RetryPause;
        if (!TimeLeft(retry) || !StopSignals::WaitUntil(retry))
            return false;
        if (m_direct.Open(true) == ExitDone) {
            m_console.Complain(QStringLiteral("the instrument on %1 answers again").arg(where));
            return true;
        }
    }
}

} // namespace

int RunLog(const CliOptions &options, Console &console, Prompts &prompts) {
    return Log(options, console, prompts).Run();
}
