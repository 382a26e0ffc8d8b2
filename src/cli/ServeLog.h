// serve's own log (serve --interval): readings at that pace while it serves, each reading of a
// series, the pace's or one a client started, written, published and marked as log does. A
// client's series replaces the pace until it ends; then the pace goes on.
#pragma once

#include "cli/LogOutput.h"
#include "cli/RunSummary.h"
#include "cli/ServeSeries.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

struct CliOptions;
class Console;
class HeldInstrument;

class ServeLog : public QObject {
    Q_OBJECT
public:
    // clients: the series the service offers its clients.
    ServeLog(const CliOptions &options, Console &console, HeldInstrument &instrument,
             SeriesControl &clients);

    // Opens the outputs and starts the pace; false, with code, when the log cannot start.
    bool Start(int &code);
    // Ends the outputs and tells the summary; the code serve ends with.
    int Finish(int code);

signals:
    // The log ended with code: its count or duration reached, a reading of the pace failed, or
    // a row could not be written.
    void Ended(int code);

private:
    void Write(const RecordedReading &reading);
    void PaceEnded(const QString &reason, const QString &message);
    void ResumePace();

    const CliOptions &m_options;
    Console &m_console;
    HeldInstrument &m_instrument;
    LogOutput m_output;
    ServeSeries m_pace;
    QTimer m_duration;
    QElapsedTimer m_elapsed;
    double m_startSeconds = 0;
    qint64 m_paceTaken = 0;
    qint64 m_skipped = 0;
    bool m_replaced = false;
    RunSummary m_summary;
};
