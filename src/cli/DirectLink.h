// The instrument reached through the port itself: the link's own serial layer, transactions and
// detection, with the user's port assignments and the connection doctor. Each method that
// fails says why on standard error and gives the exit code.
#pragma once

#include "cli/ExitCode.h"
#include "link/ConnectionDoctor.h"
#include "link/DdeState.h"
#include "link/InstrumentState.h"
#include "link/PortAssignments.h"
#include "link/Protocol.h"
#include "link/RS232.h"

#include <QString>

class Console;
class Prompts;

class DirectLink {
public:
    // port: the port name as the user gave it ("Com1", "/dev/ttyUSB0").
    DirectLink(Console &console, Prompts &prompts, const QString &port);

    // The device that the port name opens.
    QString Device() const;

    // Opens the port and detects the instrument: ExitDone, ExitPortNotOpened (with the
    // doctor's explanation) or ExitNoInstrument. quiet: no message at all (a retry).
    int Open(bool quiet = false);
    void Close() { m_serial.CloseComPort(); }

    // On the open port. ExitDone, or ExitLinkLost with the reason told unless quiet.
    int Measure(QString &reading, bool quiet = false);
    int Transact(const QString &command, QString &reply);
    int ReadState(InstrumentCodes &codes);
    // The reply to "I?" at the last opening.
    QString Identity() const { return m_protocol.IdentityReply; }
    // Why the last transaction failed, in a few words.
    QString Failure() const;

    // The link's parts, for a service that answers clients on this port.
    Protocol &Link() { return m_protocol; }
    const Protocol &Link() const { return m_protocol; }
    DdeState &Dde() { return m_dde; }
    const ConnectionDoctor &Doctor() const { return m_doctor; }

private:
    int Failed(bool quiet);

    Console &m_console;
    PortAssignments m_assignments;
    ConnectionDoctor m_doctor;
    RS232 m_serial;
    DdeState m_dde;
    Protocol m_protocol;
};
