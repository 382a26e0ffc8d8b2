// Where the rows of a run of readings go, for log and for serve alike: each row marked against
// the thresholds, numbered on from its file, written to the CSV (or the day's journal when the
// broker has no file of its own to read), handed to the broker and printed.
#pragma once

#include "cli/CsvLog.h"
#include "link/Reading.h"
#include "record/RecordedReading.h"
#include "record/RecordingRows.h"
#include "record/RunFacts.h"

#include <QDate>

#include <memory>
#include <optional>

struct CliOptions;
class BrokerPublisher;
class Console;
class DirectLink;
class RunSummary;

// The row of a reading that failed, `seconds` into the run: no value, the reason where a mark
// would be, and no list line, as the window lists none for it.
RecordedReading FailedReadingRow(const QString &reason, double seconds);

class LogOutput {
public:
    LogOutput(const CliOptions &options, Console &console, DirectLink &direct);
    ~LogOutput();
    LogOutput(const LogOutput &) = delete;
    LogOutput &operator=(const LogOutput &) = delete;

    // Opens the CSV and starts the publisher; false, with code, when the run cannot start.
    bool Open(int &code);
    // Where the file the rows are numbered in left off.
    const RecordingResume &Resumed() const;

    // The mark and the list line of a reading, as the window's series lists and marks it: at
    // the time its slot was due (`due`), or with no pace when it was taken (`taken`), in
    // seconds since the run began.
    void Mark(RecordedReading &row, std::optional<double> due, double taken);
    // Numbers the row and writes it; false, with code, when the run must end.
    bool Write(RecordedReading &row, int &code);
    // Ends the files and gives the broker its grace; the code the run ends with.
    int Finish(int code, RunSummary &summary);

private:
    RunFacts Facts() const;
    bool StartPublishing(int &code);
    bool OpenJournal(const QDate &day, int &code);

    const CliOptions &m_options;
    Console &m_console;
    DirectLink &m_direct;
    CsvLog m_csv;
    // The outbox of the broker's rows when the CSV output is no file of its own: a journal a
    // day.
    std::unique_ptr<CsvLog> m_journal;
    QDate m_journalDay;
    std::unique_ptr<BrokerPublisher> m_publisher;
    // The rows' numbers go on from the file's last row, in its own columns.
    RecordingRows m_rows;
    // The value texts of the list, under the user's locale.
    ReadingInterpreter m_interpreter;
};
