// The command line's status sink and its output: the link's status
// lines go to a one-line display when standard output is a terminal (nowhere otherwise), the
// output's lines to standard output, complaints, progress and the line's trace to standard
// error. Standard output that is a pipe takes the lines as its reader comes for them, never
// holding the program up. Any thread may use it (the broker's publisher complains from its
// own).
#pragma once

#include "cli/LineTrace.h"
#include "cli/PipeBacklog.h"
#include "common/StatusSink.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

class Console : public StatusSink {
public:
    Console();

    // Status lines show in place on the terminal, below the output's lines; only when standard
    // output is a terminal.
    void EnableStatusDisplay();
    // One line of output; false when standard output cannot take it (OutputError() says why).
    bool Print(const QString &line);
    QString OutputError() const { return m_outputError; }
    // "ampelio-cli: " and text, on standard error.
    void Complain(const QString &text);
    // --quiet: errors only. Tell() says nothing, and no status shows.
    void EnableQuiet() { m_quiet = true; }
    // Progress as Complain() writes it (a run's start, its summary); nothing when quiet.
    void Tell(const QString &text);
    // --trace: the serial line's traffic, as Complain() writes it; Trace() is then its observer.
    void EnableTrace();
    LineObserver *Trace() const { return m_trace.get(); }
    // Takes the status display off the terminal before the program ends, and waits a moment
    // for a pipe's reader to take the last lines; false when it did not.
    bool Finish();

    // StatusSink
    void ShowStatus(const QString &text) override;
    void ClearStatus() override;

private:
    bool Handed(PipeBacklog::Result result);
    void DrawStatus();
    void EraseStatus();

    std::mutex m_mutex;
    bool m_statusDisplay = false;
    bool m_quiet = false;
    std::unique_ptr<LineTrace> m_trace;
    QString m_status;
    // Set when standard output is a pipe: the lines its reader has not taken yet.
    std::unique_ptr<PipeBacklog> m_pipe;
    QString m_outputError;
};
