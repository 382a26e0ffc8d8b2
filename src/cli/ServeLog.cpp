#include "cli/ServeLog.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/HeldInstrument.h"

#include <limits>
#include <utility>

ServeLog::ServeLog(const CliOptions &options, Console &console, HeldInstrument &instrument,
                   ServeSeries &clients)
    : m_options(options)
    , m_console(console)
    , m_instrument(instrument)
    , m_clients(clients)
    , m_output(options, console, instrument.Direct())
    , m_pace(instrument) {
    m_duration.setSingleShot(true);
    connect(&m_duration, &QTimer::timeout, this, [this] { End(ExitDone); });
    connect(&m_pace, &SeriesControl::Ended, this,
            [this](uint, const QString &reason, const QString &message) {
                m_skipped += m_pace.Skipped();
                if (reason == QLatin1String("failed"))
                    PaceFailed(message);
            });
    connect(&clients, &SeriesControl::Started, this, [this] {
        m_seriesBegan = Elapsed();
        if (m_pace.Running()) {
            m_replaced = true;
            m_pace.Stop();
        }
    });
    connect(&clients, &SeriesControl::Ended, this, [this] {
        if (m_replaced)
            ResumePace(Elapsed());
    });
    // After a failed reading the pace waits for the service to detect the instrument again.
    connect(&instrument, &HeldInstrument::Answering, this, [this] {
        if (!WritePendingFailure())
            return;
        if (m_waiting)
            ResumePace(Elapsed());
    });
}

bool ServeLog::Open(int &code) {
    return m_output.Open(code);
}

void ServeLog::Start() {
    // The seconds go on in the file the rows are numbered in.
    m_startSeconds = m_output.Resumed().SecondsAt(QDateTime::currentDateTime());
    m_elapsed.start();
    connect(&m_instrument, &HeldInstrument::ReadingTaken, this, &ServeLog::Write);
    if (m_options.durationSeconds) {
        const double ms = *m_options.durationSeconds * 1000;
        m_duration.start(int(std::min<double>(ms, std::numeric_limits<int>::max())));
    }
    ResumePace(0);
}

int ServeLog::Finish(int code) {
    m_ended = true;
    m_duration.stop();
    disconnect(&m_instrument, &HeldInstrument::ReadingTaken, this, &ServeLog::Write);
    m_pace.Stop();
    WritePendingFailure();
    code = m_output.Finish(code, m_summary);
    m_summary.SetMissed(m_skipped);
    m_console.Tell(m_summary.Text());
    return code;
}

void ServeLog::Write(const RecordedReading &reading) {
    // The readings of a series are the log's; a client's one-shot is not.
    if (!reading.series || m_ended)
        return;
    const ServeSeries &series = m_pace.Running() ? m_pace : m_clients;
    RecordedReading row = reading;
    const double elapsed = Elapsed();
    row.seconds = m_startSeconds + elapsed;
    const std::optional<double> due = series.Due();
    m_output.Mark(row, due ? std::optional<double>(m_seriesBegan + *due) : std::nullopt, elapsed);
    if (int code = ExitDone; !m_output.Write(row, code)) {
        End(code);
        return;
    }
    m_summary.Add(row);
    // The count is of the rows the log writes, whichever series took them.
    if (m_options.count && ++m_taken >= *m_options.count)
        End(ExitDone);
}

void ServeLog::PaceFailed(const QString &message) {
    m_summary.AddFailed();
    m_console.Complain(message);
    if (!m_options.keepGoing) {
        End(ExitLinkLost);
        return;
    }
    m_waiting = true;
    m_pendingFailure = FailedReadingRow(message, m_startSeconds + Elapsed());
    // The file's facts name the instrument, which a detection under way is still asking.
    if (!m_instrument.Detecting())
        WritePendingFailure();
}

bool ServeLog::WritePendingFailure() {
    if (!m_pendingFailure)
        return true;
    RecordedReading row = *std::exchange(m_pendingFailure, std::nullopt);
    if (int code = ExitDone; !m_output.Write(row, code)) {
        End(code);
        return false;
    }
    return true;
}

void ServeLog::ResumePace(double at) {
    m_replaced = false;
    m_waiting = false;
    if (m_ended)
        return;
    // A client's series that began meanwhile keeps the instrument until it ends.
    if (m_clients.Running()) {
        m_replaced = true;
        return;
    }
    // The instrument being detected again, the pace waits for it.
    if (m_instrument.Detecting()) {
        m_waiting = true;
        return;
    }
    m_seriesBegan = at;
    m_pace.Start(m_options.intervalSeconds, 0);
}

void ServeLog::End(int code) {
    // The rest of the run is not the log's: no other series' reading goes into it.
    m_ended = true;
    m_pace.Stop();
    m_clients.Stop();
    emit Ended(code);
}
