// The instrument on a port that `serve` holds for as long as it runs: detected once at the
// opening, and after a lost link again, on the next command or on a retry every second,
// whichever comes first. The retry runs on a thread of its own: while it waits for an
// instrument that stays silent, clients are told at once that it is being detected. Clients'
// commands and the readings of a series take turns on it.
#pragma once

#include "cli/DirectLink.h"
#include "dde/InstrumentAccess.h"
#include "record/RecordedReading.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

class HeldInstrument : public QObject, public InstrumentAccess {
    Q_OBJECT
public:
    HeldInstrument(Console &console, Prompts &prompts, const QString &port);
    ~HeldInstrument() override;

    DirectLink &Direct() { return m_direct; }
    // Opens the port and detects the instrument: ExitDone, or the code with the reason said.
    int Open();
    void Close();

    // A reading; series tells whether it is one of a series. Every reading taken is told by
    // ReadingTaken.
    ClientSessionOutcome Take(bool series, TakenReading &taken);
    // Why a command ended with outcome, in a few words.
    QString Describe(ClientSessionOutcome outcome) const;

    // InstrumentAccess: the port is never held by anything else than the clients' turns, and
    // the retry's detection.
    ClientBusy Busy(bool) const override {
        return Detecting() ? ClientBusy::Detecting : ClientBusy::No;
    }
    // Whether the retry's detection runs: the link is its own until it ends.
    bool Detecting() const { return bool(m_detection); }
    ClientSessionOutcome Run(const std::function<bool()> &work) override;
    ClientSessionOutcome Measure(TakenReading &taken) override { return Take(false, taken); }

signals:
    void ReadingTaken(const RecordedReading &reading);
    // The instrument answers again after a lost link.
    void Answering();

private:
    // After a failed transaction: the port closed, to be opened and detected again.
    void LinkLost();
    // Opens and detects again, quietly; true when the instrument answers.
    bool Reopen();
    // The retry: Reopen on the detection thread, unless one runs.
    void Retry();
    void Reopened();
    // The outcome of the last opening that failed.
    ClientSessionOutcome Unavailable();

    Console &m_console;
    DirectLink m_direct;
    QString m_where;
    QTimer m_retry;
    std::unique_ptr<QThread> m_detection;
    bool m_detected = false;
};
