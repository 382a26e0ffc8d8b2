// The serial module: owns the one port to the instrument, opens and configures it, writes a
// command line (CR-ended) and collects a reply line (DC1-ended, 5 s time-out).
#pragma once

#include "LineErrors.h"
#include "PortSystem.h"

#include <QString>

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
    // that none is left on the line for the next opening: within the reply time-out, and only
    // from an instrument that has answered in this opening and has missed no reply.
    void CloseComPort();
    // Sends the command's bytes and CR, then waits for them to leave the output queue (at most
    // the line time plus 2 s). Returns the line-error word, 0 when sent.
    quint32 SendLine(const QString &command);
    // Collects the characters of one reply up to DC1, which sets ReplyComplete to 1, or until
    // 5 s have passed. Returns the line-error word that ended it, else 0.
    quint32 ReadReply(QString &reply, qint16 &ReplyComplete);

    // The path that a device name opens: one trailing ":" removed; "ComN" (any letter case)
    // gives $AMPELIO_COMN when set and not empty, else the user's assignment, else
    // /dev/ttyS<N-1>; any other name is a path.
    QString DevicePath(const QString &deviceName) const;
    // The user's devices behind Com1..Com4; none until given.
    void UseAssignments(const PortAssignments *assignments) { m_assignments = assignments; }

    static constexpr int MaxCommandLength = 29;
    static constexpr int ReplyTimeoutMs = 5000;

private:
    std::unique_ptr<PortSystem> m_ownSystem;
    PortSystem &m_system;
    const PortAssignments *m_assignments = nullptr;
    // Replies the instrument owes in this opening: one per command line sent (a command may
    // hold CRs of its own, each ending a line), less one per DC1 read. -1 once a reply failed
    // to come: the instrument is then not waited for again before closing.
    int m_repliesOwed = 0;
    // Whether the instrument has answered in this opening: one that has not may not be there,
    // and is not waited for either.
    bool m_answered = false;
};
