// The serial module: owns the one port to the instrument, opens and configures it, writes a
// command line (CR-ended) and collects a reply line (DC1-ended, 5 s time-out).
#pragma once

#include "link/LineErrors.h"
#include "link/LinkWatcher.h"
#include "link/ObservedPortSystem.h"
#include "link/PortSystem.h"

#include <QString>

#include <deque>
#include <memory>

class PortAssignments;

class RS232 {
public:
    RS232();                            // the real terminal calls
    explicit RS232(PortSystem &system); // tests: a stand-in that adds line errors
    ~RS232();
    RS232(const RS232 &) = delete;
    RS232 &operator=(const RS232 &) = delete;

    // Descriptor of the open port, -1 when none.
    int ComHandle = -1;

    // deviceName is the port name followed by ":". 0 = open and configured; 1 = the line
    // settings were refused and the port closed again; 3 = the device cannot be opened (absent,
    // or held by another program), or this program already holds a port, which stays usable.
    qint16 OpenComPort(const QString &deviceName);
    // Closes the port once the replies still owed to what this opening sent have come in, so
    // that none is left on the line for the next opening: for one reply's time on the line at
    // most (CloseWaitMs), and only while the line is in step. A reply later than that puts the
    // line out of step, which the next opening's resynchronisation mends.
    void CloseComPort();
    // Sends the command's bytes and CR, then waits for them to leave the output queue (at most
    // the line time plus 2 s). Returns the line-error word, 0 when sent.
    quint32 SendLine(const QString &command);
    // Collects the characters of one reply up to DC1, which sets ReplyComplete to 1, or until
    // the reply time-out (5 s) has passed. Returns the line-error word that ended it, else 0.
    // A complete reply counts as the answer to the oldest line owed one.
    quint32 ReadReply(QString &reply, qint16 &ReplyComplete);

    // The transaction layer's own reading, which tells answers from stray replies: several
    // replies may be read within one deadline, and only the one taken as an answer counts.
    PortSystem::Clock::time_point ReplyDeadline();
    quint32 ReadReplyBefore(PortSystem::Clock::time_point deadline, QString &reply,
                            qint16 &ReplyComplete);
    // The reply just read answered the oldest line owed one.
    void ReplyTaken();
    // True when the next reply answers the next line sent: the instrument owes nothing, nothing
    // has come that no line asked for (a reply sent twice, an extra DC1), and no reply on this
    // port has missed its time-out or been cut by a line error since the last resynchronisation
    // (whatever opening it was in).
    bool InStep();
    // When nothing is owed, whatever has come all the same (a reply sent twice, an extra DC1)
    // answers no line: its replies are read and dropped, within one reply's time on the line in
    // all. Returns how many were dropped; a reply that does not end
    // leaves the line out of step.
    int DropUnaskedReplies();
    // Before the "I?" that brings a line out of step back: the replies still owed to lines sent
    // before it are read and dropped as they come, until none is owed or the last one owed is
    // LateReplyMs() past its time-out, whichever is first. An older identity can then no longer
    // come after the "I?" and be taken for its answer, whether it comes late or not at all (lost
    // while the port was closed). Returns how many were dropped.
    int DropLateReplies();
    // The reply just read answered the first line of the last command sent, and every reply
    // before it has been dropped: the line is in step, owing the answers to that command's
    // further lines.
    void Resynchronised();

    // Reply time-out of every read from now on; ReplyTimeoutMs unless a test shortens it.
    void SetReplyTimeoutMs(int milliseconds) { m_replyTimeoutMs = milliseconds; }
    // AMPELIO_REPLY_TIMEOUT_MS when it holds a positive number of milliseconds (tests that start
    // the programs), else ReplyTimeoutMs.
    static int ReplyTimeoutMsFromEnvironment();
    // Told of the close's wait and of every close; none when null.
    void UseWatcher(LinkWatcher *watcher) { m_watcher = watcher; }
    LinkWatcher *Watcher() const { return m_watcher; }
    // Told of every opening, byte and close on the line (a trace); none when null.
    void UseLineObserver(LineObserver *observer) { m_observed.Observe(observer); }

    // The path that a device name opens: one trailing ":" removed; "ComN" (any letter case)
    // gives $AMPELIO_COMN when set and not empty, else the user's assignment, else
    // /dev/ttyS<N-1>; any other name is a path.
    QString DevicePath(const QString &deviceName) const;
    // The user's devices behind Com1..Com4; none until given.
    void UseAssignments(const PortAssignments *assignments) { m_assignments = assignments; }

    static constexpr int MaxCommandLength = 29;
    static constexpr int ReplyTimeoutMs = 5000;
    // One reply's time on the line: 150 characters at 4800 baud take 0.31 s, begun at once.
    static constexpr int CloseWaitMs = 400;
    // A reply that missed its time-out may still come for this share of the time-out more
    // (2 s of 5 s); a later one counts as lost.
    static constexpr int LateReplyPercent = 40;
    int LateReplyMs() const { return m_replyTimeoutMs * LateReplyPercent / 100; }

private:
    quint32 WriteAndDrain(const QByteArray &line);
    // Whether a reply on this opening's device missed its time-out, or was cut, since the last
    // resynchronisation there.
    bool OutOfStep() const;
    void LoseStep();

    std::unique_ptr<PortSystem> m_ownSystem;
    // Every call goes through it, so that an observer sees all that passes.
    ObservedPortSystem m_observed;
    PortSystem &m_system;
    const PortAssignments *m_assignments = nullptr;
    LinkWatcher *m_watcher = nullptr;
    int m_replyTimeoutMs = ReplyTimeoutMs;
    // The device of this opening, and the one whose line went out of step (empty when none):
    // replies may still be on their way there that answer no line sent since.
    QString m_device;
    QString m_outOfStepDevice;
    // When each line still owed a reply went out, oldest first: one per command line (a command
    // may hold CRs of its own, each ending a line), less one per reply read. Kept while the line
    // is out of step, across openings of its device, for DropLateReplies.
    std::deque<PortSystem::Clock::time_point> m_repliesOwed;
    // Command lines in the last command sent.
    int m_linesOfLastCommand = 0;
};
