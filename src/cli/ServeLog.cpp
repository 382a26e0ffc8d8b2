#include "cli/ServeLog.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/HeldInstrument.h"

#include <climits>
#include <limits>

ServeLog::ServeLog(const CliOptions &options, Console &console, HeldInstrument &instrument,
                   SeriesControl &clients)
    : m_options(options)
    , m_console(console)
    , m_instrument(instrument)
    , m_output(options, console, instrument.Direct())
    , m_pace(instrument) {
    m_duration.setSingleShot(true);
    connect(&m_duration, &QTimer::timeout, this, [this] { emit Ended(ExitDone); });
    connect(&m_pace, &SeriesControl::Ended, this,
            [this](uint taken, const QString &reason, const QString &message) {
                m_paceTaken += taken;
                m_skipped += m_pace.Skipped();
                PaceEnded(reason, message);
            });
    connect(&clients, &SeriesControl::Started, this, [this] {
        if (m_pace.Running()) {
            m_replaced = true;
            m_pace.Stop();
        }
    });
    connect(&clients, &SeriesControl::Ended, this, [this] {
        if (m_replaced)
            ResumePace();
    });
}

bool ServeLog::Start(int &code) {
    if (!m_output.Open(code))
        return false;
    // The seconds go on in the file the rows are numbered in.
    m_startSeconds = m_output.Resumed().SecondsAt(QDateTime::currentDateTime());
    m_elapsed.start();
    connect(&m_instrument, &HeldInstrument::ReadingTaken, this, &ServeLog::Write);
    if (m_options.durationSeconds) {
        const double ms = *m_options.durationSeconds * 1000;
        m_duration.start(int(std::min<double>(ms, std::numeric_limits<int>::max())));
    }
    ResumePace();
    return true;
}

int ServeLog::Finish(int code) {
    m_duration.stop();
    disconnect(&m_instrument, &HeldInstrument::ReadingTaken, this, &ServeLog::Write);
    m_replaced = false;
    m_pace.Stop();
    code = m_output.Finish(code, m_summary);
    m_summary.SetMissed(m_skipped);
    m_console.Tell(m_summary.Text());
    return code;
}

void ServeLog::Write(const RecordedReading &reading) {
    // The readings of a series are the log's; a client's one-shot is not.
    if (!reading.series)
        return;
    RecordedReading row = reading;
    const double elapsed = double(m_elapsed.nsecsElapsed()) / 1e9;
    row.seconds = m_startSeconds + elapsed;
    m_output.Mark(row, elapsed);
    int code = ExitDone;
    if (!m_output.Write(row, code)) {
        emit Ended(code);
        return;
    }
    m_summary.Add(row);
}

void ServeLog::PaceEnded(const QString &reason, const QString &message) {
    if (reason == QLatin1String("done")) {
        emit Ended(ExitDone);
    } else if (reason == QLatin1String("failed")) {
        m_summary.AddFailed();
        m_console.Complain(message);
        emit Ended(ExitLinkLost);
    }
}

void ServeLog::ResumePace() {
    m_replaced = false;
    const qint64 left = m_options.count ? *m_options.count - m_paceTaken : 0;
    if (m_options.count && left <= 0) {
        emit Ended(ExitDone);
        return;
    }
    m_pace.Start(m_options.intervalSeconds, uint(std::min<qint64>(left, UINT_MAX)));
}
