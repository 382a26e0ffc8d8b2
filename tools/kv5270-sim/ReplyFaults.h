// A hostile instrument's ways of answering: a reply late (past the reply time-out, by up to a
// fifth of it), twice, with an extra DC1, split with pauses, after another command's answer, or
// replaced by garbage. Chosen per reply by a seeded random schedule, or queued by a test.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <optional>

enum class ReplyFault { None, Late, Twice, ExtraDc1, Split, Foreign, Garbage };

// "late", "twice", "extra-dc1", "split", "foreign", "garbage" (and "none"), as the simulator's
// program and failure messages name them.
QString FaultName(ReplyFault fault);
// The faults that a comma-separated list of those names gives; none when a name is unknown.
std::optional<QList<ReplyFault>> FaultsNamed(const QString &names);

// Bytes handed to the line after a pause that follows the piece before them.
struct ReplyPiece {
    std::chrono::milliseconds pause;
    QByteArray bytes;
};

class ReplyFaults {
public:
    // Each reply gets a fault, all kinds alike, with the chance of percent in a hundred, drawn
    // from a generator seeded with seed: the same seed gives the same faults.
    void SetSchedule(quint32 seed, int percent);
    // The kinds the schedule draws from, alike; all of them unless told.
    void SetKinds(const QList<ReplyFault> &kinds);
    // The time-out the link waits for a reply: late replies miss it.
    void SetReplyTimeoutMs(int timeoutMs) { m_timeoutMs = qMax(1, timeoutMs); }
    int ReplyTimeoutMs() const { return m_timeoutMs; }
    // Faults for the next replies, before any the schedule draws.
    void Queue(const QList<ReplyFault> &faults) { m_queued += faults; }

    // The fault of the next reply: a queued one, else the schedule's, else none.
    ReplyFault Next();
    // A text that answers nothing: not a reading, not an identity, not a state word.
    QString Garbage();
    // One of count choices, from the schedule's generator.
    int Pick(int count);
    // The pieces on the line for a reply (DC1 included) with the given fault; stray is the
    // whole answer of another command that a foreign fault sends first.
    QList<ReplyPiece> Pieces(ReplyFault fault, const QByteArray &reply, const QByteArray &stray);

private:
    QRandomGenerator m_random;
    int m_percent = 0;
    int m_timeoutMs = 5000;
    QList<ReplyFault> m_queued;
    QList<ReplyFault> m_kinds = {ReplyFault::Late,  ReplyFault::Twice,   ReplyFault::ExtraDc1,
                                 ReplyFault::Split, ReplyFault::Foreign, ReplyFault::Garbage};
};
