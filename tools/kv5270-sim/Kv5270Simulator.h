// A KV5270 on a pseudo-terminal: serves the command set from its own thread at the real pace of
// 4800 baud, misbehaves on demand and records what it receives. Used by the kv5270-sim program,
// by tests (in-process) and by benchmarks.
#pragma once

#include "Kv5270Panel.h"
#include "ReplyFaults.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct ReceivedCommand {
    QByteArray line; // the bytes before the CR
    // When the CR would have arrived over the line (with pacing), else when it was read.
    std::chrono::steady_clock::time_point time;
};

// A reply as the simulator meant it: the command it answers, the text that stands for the answer
// (a reading for "S?", the garbage that replaced it) and the fault it was sent with.
struct SentReply {
    QByteArray command;
    QString text;
    ReplyFault fault = ReplyFault::None;
};

class Kv5270Simulator {
public:
    Kv5270Simulator();
    ~Kv5270Simulator();
    Kv5270Simulator(const Kv5270Simulator &) = delete;
    Kv5270Simulator &operator=(const Kv5270Simulator &) = delete;

    // Opens the terminal and starts serving. linkPath, when given, becomes a symbolic link to
    // the terminal (an existing link there is replaced). False, with ErrorString(), on failure.
    bool Start(const QString &linkPath = QString());
    // Ends the serving thread and closes the terminal; the destructor does it too.
    void Stop();
    QString TerminalPath() const { return m_terminalPath; }
    QString ErrorString() const { return m_error; }
    // True once the simulator has hung up on demand; its terminal is then gone.
    bool HasHungUp() const { return m_hungUp; }

    // Behaviour; each takes effect from the next command received.
    void SetPacing(bool on);          // 4800 baud both ways (default on)
    void SetReplying(bool on);        // off: records commands, answers nothing
    void SetDc1(bool on);             // off: replies end without DC1
    void SetNoisy(bool on);           // control characters and CR LF inside every reply
    void SetReplyDelayMs(int delay);  // extra wait before each reply begins
    void SetHangupAfter(int answers); // answers this many commands in full, then hangs up halfway
                                      // through the next reply; -1 never
    void SetIdentity(const QString &identity);

    // The quantity at the probes for the current function (see Kv5270Panel::SetInput).
    void SetInput(double value);
    // Readings wander about the input (the default) or give it exactly.
    void SetWandering(bool on);
    // Sets the front panel as a user at the instrument would: each command takes effect as if
    // received, but nothing is recorded or sent on the line.
    void PressKeys(const QStringList &commands);
    // Exact texts for the next "S?" replies.
    void QueueReadings(const QStringList &readings);
    // Exact bytes for the replies to the next commands, whatever they are: nothing is added,
    // not even the DC1, and the panel does not act on those commands.
    void QueueRawReplies(const QList<QByteArray> &replies);
    // The n-th "S?" from now on is answered "n.000 V", so that a number tells which query it
    // answers (the count goes on across the faults).
    void SetCountingReadings(bool on);
    // Hostile replies: each gets a fault with the chance of percent in a hundred, from a schedule
    // seeded with seed; late ones miss replyTimeoutMs by up to a fifth of it.
    void SetFaultSchedule(quint32 seed, int percent, int replyTimeoutMs);
    // The kinds of fault the schedule draws from; all of them unless told.
    void SetFaultKinds(const QList<ReplyFault> &kinds);
    // Faults for the next replies, whatever the schedule says.
    void QueueFaults(const QList<ReplyFault> &faults);
    // Every reply meant since the last ClearRecords, in order.
    QList<SentReply> SentReplies() const;
    // Called on the serving thread for every reply, before its first byte goes out.
    void SetReplyObserver(std::function<void(const SentReply &)> observer);
    // A copy of the front panel as it is now.
    Kv5270Panel Panel() const;

    QList<ReceivedCommand> Commands() const;
    QByteArray ReceivedBytes() const;
    void ClearRecords();
    // True when every byte sent to the instrument so far has been read and answered in full:
    // what a process left on the line has then reached the records.
    bool Idle() const;
    // Waits until at least count commands are recorded; false after timeoutMs.
    bool WaitForCommands(int count, int timeoutMs) const;
    // Called on the serving thread for every command line received.
    void SetCommandObserver(std::function<void(const ReceivedCommand &)> observer);

    static constexpr std::chrono::nanoseconds ByteTime{10'000'000'000LL / 4800};

private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    void HandleCommand(const QByteArray &line, Clock::time_point arrival);
    // The reply to line and the pieces it goes out in, by the fault drawn for it.
    QList<ReplyPiece> PlanReply(const QByteArray &line, SentReply &sent);
    static QByteArray ReplyBytes(QByteArray text, bool dc1, bool noisy);
    // What a foreign fault sends before the reply to line: another command's answer, of a
    // kind the line's own command never gives.
    QByteArray StrayAnswer(const QByteArray &line, bool dc1);
    bool SendReply(const QByteArray &bytes, Clock::time_point start, bool paced);
    bool WaitUntil(Clock::time_point deadline);
    bool WriteAll(const char *data, qsizetype size);
    void HangUp();
    void CloseTerminal();
    // After a close of the terminal: clears an exclusive flag whose setter is gone.
    void ReleaseAbandonedExclusiveHold();

    int m_master = -1;
    int m_slave = -1;  // kept open so the terminal outlives the program's openings
    int m_closes = -1; // inotify: closes of the terminal, by anyone
    int m_wake = -1;
    QString m_terminalPath;
    QString m_linkPath;
    QString m_error;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_hungUp{false};
    // While the serving thread takes bytes and answers them.
    std::atomic<bool> m_busy{false};
    // When the last reply was out; the serving thread's own.
    Clock::time_point m_replyEnd;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_commandArrived;
    Kv5270Panel m_panel;
    bool m_pacing = true;
    bool m_replying = true;
    bool m_dc1 = true;
    bool m_noisy = false;
    int m_replyDelayMs = 0;
    int m_hangupAfter = -1;
    int m_answered = 0;
    QList<QByteArray> m_rawReplies;
    ReplyFaults m_faults;
    bool m_counting = false;
    int m_readingCount = 0;
    QString m_lastReading;
    QList<SentReply> m_sentReplies;
    std::function<void(const SentReply &)> m_replyObserver;
    QList<ReceivedCommand> m_commands;
    QByteArray m_received;
    std::function<void(const ReceivedCommand &)> m_observer;
};
