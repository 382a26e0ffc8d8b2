// serve's own log (serve --interval): readings at that pace while it serves, each reading of a
// series, the pace's or one a client started, written, published and marked as log does. A
// client's series replaces the pace until it ends; then the pace goes on. The count and the
// duration bound the log, whichever series takes its readings.
#pragma once

#include "cli/LogOutput.h"
#include "cli/RunSummary.h"
#include "cli/ServeSeries.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

struct CliOptions;
class Console;
class HeldInstrument;

class ServeLog : public QObject {
    Q_OBJECT
public:
    // clients: the series the service offers its clients.
    ServeLog(const CliOptions &options, Console &console, HeldInstrument &instrument,
             ServeSeries &clients);

    // Opens the outputs, before the service starts; false, with code, when the log cannot.
    bool Open(int &code);
    // Starts the pace, once the instrument is detected.
    void Start();
    // Ends the outputs and tells the summary; the code serve ends with.
    int Finish(int code);

signals:
    // The log ended with code: its count or duration reached, a reading of the pace failed, or
    // a row could not be written.
    void Ended(int code);

private:
    void Write(const RecordedReading &reading);
    // A reading of the pace failed: with --keep-going its row, and the pace again once the
    // instrument answers; else the log ends.
    void PaceFailed(const QString &message);
    // The row of a failed reading not written yet, if any; false when the log must end.
    bool WritePendingFailure();
    // The pace from `at` seconds into the log, unless a client's series runs.
    void ResumePace(double at);
    void End(int code);
    double Elapsed() const { return double(m_elapsed.nsecsElapsed()) / 1e9; }

    const CliOptions &m_options;
    Console &m_console;
    HeldInstrument &m_instrument;
    ServeSeries &m_clients;
    LogOutput m_output;
    ServeSeries m_pace;
    QTimer m_duration;
    QElapsedTimer m_elapsed;
    double m_startSeconds = 0;
    // When the series now taking the log's readings began, in seconds since the log began.
    double m_seriesBegan = 0;
    qint64 m_taken = 0;
    qint64 m_skipped = 0;
    bool m_replaced = false;
    bool m_waiting = false;
    bool m_ended = false;
    std::optional<RecordedReading> m_pendingFailure;
    RunSummary m_summary;
};
