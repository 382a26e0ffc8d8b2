/*
 * Carries each row of a run from its mark to its outputs. Open prepares the CSV and, with a broker
 * set, the publisher and perhaps a day's journal. Mark fills in a row's mark and list line, and
 * Write numbers the row, appends it to each file, tells the publisher and prints it. Finish ends
 * the files and waits for the broker. m_rows is rebuilt whenever a file opens, so numbering
 * follows the file opened last. Open must come first, and Write moves the journal on to a new day.
 */
#include "cli/LogOutput.h"

#include "cli/BrokerPassword.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/DirectLink.h"
#include "cli/ExitCode.h"
#include "cli/ReadingText.h"
#include "cli/RunSummary.h"
#include "common/NumberText.h"
#include "common/ThresholdMark.h"
#include "publish/BrokerPublisher.h"
#include "publish/Journal.h"
#include "record/CsvText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace {

// How long the end of a run waits for the broker to take the rows not yet acknowledged; the
// rest go with the next run.
constexpr auto PublishGrace = std::chrono::seconds(10);

} // namespace

LogOutput::LogOutput(const CliOptions &options, Console &console, DirectLink &direct)
    : m_options(options)
    , m_console(console)
    , m_direct(direct) {}

LogOutput::~LogOutput() = default;

bool LogOutput::Open(int &code) {
    if (!m_options.csvPath.isEmpty()) {
        // Refused ends the run as bad usage, Failed as an output failure, and Stopped ends it
        // before any reading with ExitDone.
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
            // Numbering goes on from where the existing CSV left off.
            m_rows = RecordingRows(m_csv.Resumed());
            break;
        }
    }
    // Without a broker, opening the CSV is all there is to do.
    return !m_options.broker || StartPublishing(code);
}

const RecordingResume &LogOutput::Resumed() const {
    // The journal's resume is used only when no CSV path was given at all; otherwise it is the
    // CSV's.
    return m_journal && m_options.csvPath.isEmpty() ? m_journal->Resumed() : m_csv.Resumed();
}

RecordedReading FailedReadingRow(const QString &reason, double seconds) {
    RecordedReading row;
    row.time = QDateTime::currentDateTime();
    row.seconds = seconds;
    row.mark = reason;
    row.series = true;
    return row;
}

void LogOutput::Mark(RecordedReading &row, std::optional<double> due, double taken) {
    // With a pace the row is placed at its slot's due time, e.g. slot 4 at 0.5 s intervals is at
    // 2; without one it is placed at the time it was taken.
    const double at = due.value_or(taken);
    // A reply that is no reading gets NotAReadingMark whatever the thresholds are.
    if (ReadingInterpreter::FormOf(row.reading) == ReadingForm::NotAReading)
        row.mark = NotAReadingMark;
    else if (row.value) // a reading without a value is never marked
        row.mark = MarkAgainstThresholds(*row.value, m_options.maximum, m_options.minimum);
    const QString valueText = m_interpreter.ReadingValueText(row.reading);
    QString listMark;
    // The list line's mark is taken from the value as listed, not from row.value, so it is
    // computed on its own.
    if (const std::optional<double> shown = ReadingInterpreter::ListedValue(row.reading, valueText))
        listMark = MarkAgainstThresholds(*shown, m_options.maximum, m_options.minimum);
    // The line is the value text, a tab, the time in general number form, and then the mark with
    // no separator.
    row.listLine = valueText + QLatin1Char('\t') + GeneralNumberFormat(at, QLocale::c()) + listMark;
}

bool LogOutput::Write(RecordedReading &row, int &code) {
    // A row goes to the journal of the day it was taken, whenever it is written: a reading
    // taken just before midnight and written after it is the day before's. A clock set back
    // does not take the rows back to a journal already left.
    if (m_journal && row.time.date() > m_journalDay) {
        // The old day's journal must end cleanly before the next one opens, or the run ends.
        if (!m_journal->Finish()) {
            m_console.Complain(m_journal->ErrorString());
            code = ExitOutputFailed;
            return false;
        }
        // Opening the new journal rebuilds m_rows, so numbering goes on from that day's file.
        if (!OpenJournal(row.time.date(), code))
            return false;
        // A journal is only ever opened while publishing starts or later, so the publisher exists
        // here and is told of the new file.
        m_publisher->Follow(JournalPath(m_direct.Device(), m_journalDay));
    }
    // The record is made before the appends, which read row.sequence after it.
    const QByteArray record = m_rows.Row(row);
    // The run's facts are rebuilt for each append from the options and the instrument's identity.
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
    // With "-" the CSV rows are standard output itself, so no readable line is printed beside
    // them.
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

int LogOutput::Finish(int code, RunSummary &summary) {
    // Both files are ended even after a failure; only the first error replaces a done code, and an
    // earlier failure code is kept.
    if (!m_csv.Finish() && code == ExitDone) {
        m_console.Complain(m_csv.ErrorString());
        code = ExitOutputFailed;
    }
    if (m_journal && !m_journal->Finish() && code == ExitDone) {
        m_console.Complain(m_journal->ErrorString());
        code = ExitOutputFailed;
    }
    if (m_publisher) {
        // The broker gets at most PublishGrace, ten seconds, before the acknowledged count is
        // taken.
        m_publisher->Finish(PublishGrace);
        summary.SetPublished(m_publisher->Acknowledged());
    }
    return code;
}

RunFacts LogOutput::Facts() const {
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
    // The action is noted only when at least one threshold is set.
    if (m_options.maximum || m_options.minimum)
        facts.append({QStringLiteral("action"), QStringLiteral("To mark")});
    return facts;
}

bool LogOutput::StartPublishing(int &code) {
    BrokerSettings broker = *m_options.broker;
    // An empty topic prefix is made from the device.
    if (broker.prefix.isEmpty())
        broker.prefix = DefaultTopicPrefix(m_direct.Device());
    if (!ReadBrokerPassword(m_options, m_console, broker.password)) {
        code = ExitBadUsage;
        return false;
    }
    QStringList outbox;
    const QFileInfo csv(m_options.csvPath);
    // A CSV file of its own is the publisher's outbox; otherwise it is today's journal, after any
    // backlog of earlier journals for this broker's address.
    if (!m_options.csvPath.isEmpty() && m_options.csvPath != QLatin1String("-") && csv.isFile()) {
        outbox << csv.absoluteFilePath();
    } else {
        if (!OpenJournal(QDate::currentDate(), code))
            return false;
        outbox = JournalBacklog(m_direct.Device(), m_journalDay, broker.Address());
        outbox << JournalPath(m_direct.Device(), m_journalDay);
    }
    m_publisher = std::make_unique<BrokerPublisher>(
        broker, [this](const QString &text) { m_console.Complain(text); });
    m_publisher->Start(outbox);
    return true;
}

bool LogOutput::OpenJournal(const QDate &day, int &code) {
    m_journalDay = day;
    const QString path = JournalPath(m_direct.Device(), m_journalDay);
    // The journal's directory is made before the journal is opened.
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
    // Unlike the CSV, a refused journal ends the run as an output failure, not as bad usage.
    case CsvLog::Opened::Refused:
    case CsvLog::Opened::Failed:
        break;
    }
    m_console.Complain(m_journal->ErrorString());
    code = ExitOutputFailed;
    return false;
}
