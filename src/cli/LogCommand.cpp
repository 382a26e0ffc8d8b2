#include "cli/LogCommand.h"

#include "cli/BrokerPassword.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/CsvLog.h"
#include "cli/DirectLink.h"
#include "cli/ReadingText.h"
#include "cli/RunSummary.h"
#include "cli/StopSignals.h"
#include "cli/WindowLink.h"
#include "common/NumberText.h"
#include "common/SeriesPacing.h"
#include "common/ThresholdMark.h"
#include "link/Reading.h"
#include "publish/BrokerPublisher.h"
#include "publish/Journal.h"
#include "record/CsvText.h"
#include "record/RecordingRows.h"
#include "record/RunFacts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// How often a lost port is tried again.
constexpr auto RetryPause = std::chrono::seconds(1);
// How long the end of a log waits for the broker to take the rows not yet acknowledged; the
// rest go with the next run.
constexpr auto PublishGrace = std::chrono::seconds(10);

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// As the window's thresholds mark; a reading without a value is never marked.
QString ThresholdMark(const std::optional<double> &value, const CliOptions &options) {
    return value ? MarkAgainstThresholds(*value, options.maximum, options.minimum) : QString();
}

class Log {
public:
    Log(const CliOptions &options, Console &console, Prompts &prompts)
        : m_options(options)
        , m_console(console)
        , m_direct(console, prompts, options.port) {}

    int Run();

private:
    // False when the run ends before its first reading, with code.
    bool Prepare(int &code);
    // One slot, the `slot`-th since the run began: a reading, or the row of its failure. False
    // when the run must end with code.
    bool TakeReading(qint64 slot, int &code);
    // Numbers the row and writes it.
    bool Write(RecordedReading &row, int &code);
    // The line the window's list would show for a series reading taken at the slot's time.
    QString ListLine(const QString &reading, qint64 slot, double elapsed);
    // The run's facts, beside a recording: the pace, count and thresholds it was given.
    RunFacts Facts() const;
    // The broker's publisher, on the CSV file or else the journal as its outbox; false, with
    // code, when the log cannot start.
    bool StartPublishing(int &code);
    // Opens the journal of today, resumed when it exists; false, with code, when it cannot be.
    bool OpenJournal(int &code);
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
    CsvLog m_csv;
    // The outbox of the broker's rows when the CSV output is no file of its own: a journal a
    // day.
    std::unique_ptr<CsvLog> m_journal;
    QDate m_journalDay;
    std::unique_ptr<BrokerPublisher> m_publisher;
    // Late slots are skipped.
    SeriesPacing m_pacing;
    // A resumed log's seconds go on from its first row.
    double m_startSeconds = 0;
    // Its rows' numbers go on from its last row, in its own columns.
    RecordingRows m_rows;
    // The value texts of the list, under the user's locale.
    ReadingInterpreter m_interpreter;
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
    if (!m_options.csvPath.isEmpty()) {
        switch (m_csv.Open(m_options.csvPath, m_console)) {
        case CsvLog::Opened::Refused:
            m_console.Complain(m_csv.ErrorString());
            code = ExitBadUsage;
            return false;
        case CsvLog::Opened::Failed:
            m_console.Complain(m_csv.ErrorString());
            code = ExitOutputFailed;
            return false;
        case CsvLog::Opened::Stopped:
            code = ExitDone;
            return false;
        case CsvLog::Opened::Ready:
            m_rows = RecordingRows(m_csv.Resumed());
            break;
        }
    }
    if (m_options.broker && !StartPublishing(code))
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
    const RecordingResume &resumed =
        m_journal && m_options.csvPath.isEmpty() ? m_journal->Resumed() : m_csv.Resumed();
    m_startSeconds = resumed.SecondsAt(QDateTime::currentDateTime());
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
    if (!m_csv.Finish() && code == ExitDone) {
        m_console.Complain(m_csv.ErrorString());
        code = ExitOutputFailed;
    }
    if (m_journal && !m_journal->Finish() && code == ExitDone) {
        m_console.Complain(m_journal->ErrorString());
        code = ExitOutputFailed;
    }
    if (m_publisher) {
        m_publisher->Finish(PublishGrace);
        m_summary.SetPublished(m_publisher->Acknowledged());
    }
    m_summary.SetMissed(m_skipped);
    m_console.Tell(m_summary.Text());
    return code;
}

bool Log::TakeReading(qint64 slot, int &code) {
    // A new day's rows go to a new journal.
    if (m_journal && QDate::currentDate() != m_journalDay) {
        if (!m_journal->Finish()) {
            m_console.Complain(m_journal->ErrorString());
            code = ExitOutputFailed;
            return false;
        }
        if (!OpenJournal(code))
            return false;
        m_publisher->Follow(JournalPath(m_direct.Device(), m_journalDay));
    }
    QString reading;
    const int measured = m_direct.Measure(reading);
    const QDateTime now = QDateTime::currentDateTime();
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_pacing.Start()).count();
    const double seconds = m_startSeconds + elapsed;
    RecordedReading row;
    if (measured == ExitDone) {
        row = MakeRecordedReading(reading, {}, {}, true, seconds, now);
        row.mark = ReadingInterpreter::FormOf(reading) == ReadingForm::NotAReading
                       ? NotAReadingMark
                       : ThresholdMark(row.value, m_options);
        row.listLine = ListLine(reading, slot, elapsed);
        ++m_taken;
        m_summary.Add(row);
    } else if (m_options.keepGoing) {
        m_summary.AddFailed();
        // The row of a reading that failed: no value, the reason where a mark would be, and no
        // list line, as the window lists none for it.
        row.time = now;
        row.seconds = seconds;
        row.mark = m_direct.Failure();
        row.series = true;
    } else {
        m_summary.AddFailed();
        code = measured;
        return false;
    }
    if (!Write(row, code))
        return false;
    m_console.ShowStatus(
        m_taken == 1 ? QStringLiteral("1 reading from %1").arg(m_options.port)
                     : QStringLiteral("%1 readings from %2").arg(m_taken).arg(m_options.port));
    return measured == ExitDone;
}

QString Log::ListLine(const QString &reading, qint64 slot, double elapsed) {
    // At its nominal time, as the window's series lists it; with no pace, when it was taken.
    const double at =
        m_options.intervalSeconds > 0 ? double(slot) * m_options.intervalSeconds : elapsed;
    const QString valueText = m_interpreter.ReadingValueText(reading);
    QString mark;
    if (const std::optional<double> shown = ReadingInterpreter::ListedValue(reading, valueText))
        mark = MarkAgainstThresholds(*shown, m_options.maximum, m_options.minimum);
    return valueText + QLatin1Char('\t') + GeneralNumberFormat(at, QLocale::c()) + mark;
}

RunFacts Log::Facts() const {
    RunFacts facts = {{QStringLiteral("port"), m_options.port},
                      {QStringLiteral("instrument"), m_direct.Identity()}};
    if (m_options.count)
        facts.append({QStringLiteral("count"), QString::number(*m_options.count)});
    if (m_options.durationSeconds)
        facts.append({QStringLiteral("duration s"), PortableNumber(*m_options.durationSeconds)});
    facts.append({QStringLiteral("delay s"), PortableNumber(m_options.intervalSeconds)});
    const auto threshold = [&facts](const QString &name, const std::optional<double> &limit) {
        if (limit)
            facts.append({name, PortableNumber(*limit) + QStringLiteral(" (on)")});
    };
    threshold(QStringLiteral("maximum"), m_options.maximum);
    threshold(QStringLiteral("minimum"), m_options.minimum);
    if (m_options.maximum || m_options.minimum)
        facts.append({QStringLiteral("action"), QStringLiteral("To mark")});
    return facts;
}

bool Log::Write(RecordedReading &row, int &code) {
    const QByteArray record = m_rows.Row(row);
    if (!m_options.csvPath.isEmpty() && !m_csv.Append(record, row.sequence, Facts())) {
        m_console.Complain(m_csv.ErrorString());
        code = ExitOutputFailed;
        return false;
    }
    if (m_journal && !m_journal->Append(record, row.sequence, Facts())) {
        m_console.Complain(m_journal->ErrorString());
        code = ExitOutputFailed;
        return false;
    }
    // The row is in its file: the publisher reads it from there.
    if (m_publisher)
        m_publisher->RowWritten();
    if (m_options.csvPath == QLatin1String("-"))
        return true;
    if (!m_console.Print(m_options.json ? JsonLogRow(row) : ReadableLogLine(row))) {
        m_console.Complain(QStringLiteral("standard output cannot be written: ") +
                           m_console.OutputError());
        code = ExitOutputFailed;
        return false;
    }
    return true;
}

bool Log::StartPublishing(int &code) {
    BrokerSettings broker = *m_options.broker;
    if (broker.prefix.isEmpty())
        broker.prefix = DefaultTopicPrefix(m_direct.Device());
    if (!ReadBrokerPassword(m_options, m_console, broker.password)) {
        code = ExitBadUsage;
        return false;
    }
    QStringList outbox;
    const QFileInfo csv(m_options.csvPath);
    if (!m_options.csvPath.isEmpty() && m_options.csvPath != QLatin1String("-") && csv.isFile()) {
        outbox << csv.absoluteFilePath();
    } else {
        if (!OpenJournal(code))
            return false;
        outbox = JournalBacklog(m_direct.Device(), m_journalDay, broker.Address());
        outbox << JournalPath(m_direct.Device(), m_journalDay);
    }
    m_publisher = std::make_unique<BrokerPublisher>(
        broker, [this](const QString &text) { m_console.Complain(text); });
    m_publisher->Start(outbox);
    return true;
}

bool Log::OpenJournal(int &code) {
    m_journalDay = QDate::currentDate();
    const QString path = JournalPath(m_direct.Device(), m_journalDay);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_journal = std::make_unique<CsvLog>();
    switch (m_journal->Open(path, m_console)) {
    case CsvLog::Opened::Ready:
        // The journal is the file the rows are numbered in.
        m_rows = RecordingRows(m_journal->Resumed());
        return true;
    case CsvLog::Opened::Stopped:
        code = ExitDone;
        return false;
    case CsvLog::Opened::Refused:
    case CsvLog::Opened::Failed:
        break;
    }
    m_console.Complain(m_journal->ErrorString());
    code = ExitOutputFailed;
    return false;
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
