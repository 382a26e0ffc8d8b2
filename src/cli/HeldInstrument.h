// The instrument on a port that `serve` holds for as long as it runs: detected once at the
// opening, and after a lost link again, on the next command or on a retry every second,
// whichever comes first. Clients' commands and the readings of a series take turns on it.
#pragma once

#include "cli/DirectLink.h"
#include "dde/InstrumentAccess.h"
#include "record/RecordedReading.h"

#include <QObject>
#include <QTimer>

class HeldInstrument : public QObject, public InstrumentAccess {
    Q_OBJECT
public:
    HeldInstrument(Console &console, Prompts &prompts, const QString &port);

    DirectLink &Direct() { return m_direct; }
    // Opens the port and detects the instrument: ExitDone, or the code with the reason said.
    int Open();
    void Close();

    // A reading; series tells whether it is one of a series. Every reading taken is told by
    // ReadingTaken.
    ClientSessionOutcome Take(bool series, TakenReading &taken);
    // Why a command ended with outcome, in a few words.
    QString Describe(ClientSessionOutcome outcome) const;

    // InstrumentAccess: the port is never held by anything else than the clients' turns.
    ClientBusy Busy(bool) const override { return ClientBusy::No; }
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
    // The outcome of the last opening that failed.
    ClientSessionOutcome Unavailable();

    Console &m_console;
    DirectLink m_direct;
    QString m_where;
    QTimer m_retry;
};
