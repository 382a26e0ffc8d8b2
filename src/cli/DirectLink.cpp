/*
 * Wraps one Protocol over its own RS232 layer and turns each result into an exit code, complaining
 * through the console unless quiet. The constructor gives the serial layer the port assignments,
 * the reply timeout from the environment and the console's trace observer, which is null unless
 * tracing was enabled. Quiet calls set DdeActive to -1 only for the call and put the previous
 * value back.
 */
#include "cli/DirectLink.h"

#include "cli/Console.h"
#include "link/LinkFailure.h"
#include "link/PortNames.h"

DirectLink::DirectLink(Console &console, Prompts &prompts, const QString &port)
    : m_console(console)
    , m_doctor(&m_assignments)
    , m_protocol(m_serial, console, prompts, m_dde) {
    m_protocol.SetPort(port);
    m_serial.UseAssignments(&m_assignments);
    m_serial.SetReplyTimeoutMs(RS232::ReplyTimeoutMsFromEnvironment());
    m_serial.UseLineObserver(console.Trace());
}

QString DirectLink::Device() const {
    return m_serial.DevicePath(DeviceNameOf(m_protocol.Port()));
}

int DirectLink::Open(bool quiet) {
    // A retry's failures are expected until the adapter comes back: no box for each. A client's
    // command under way keeps its own setting.
    const qint16 before = m_dde.DdeActive;
    m_dde.DdeActive = quiet ? -1 : before;
    const qint16 found = m_protocol.OpenAndDetect();
    // Restored whatever the detection returned, before any of the returns below.
    m_dde.DdeActive = before;
    if (found == 1)
        return ExitDone;
    const QString &port = m_protocol.Port();
    // Nonzero means the port itself did not open; zero with found not 1 means it opened but no
    // instrument answered.
    if (m_protocol.OpenResult != 0) {
        if (!quiet)
            m_console.Complain(DescribeUnopenedPort(m_doctor, port, Device()));
        return ExitPortNotOpened;
    }
    if (!quiet)
        m_console.Complain(DescribeMissingInstrument(port, Device()));
    return ExitNoInstrument;
}

int DirectLink::Measure(QString &reading, bool quiet) {
    const qint16 before = m_dde.DdeActive;
    m_dde.DdeActive = quiet ? -1 : before;
    const qint16 measured = m_protocol.QueryMeasure(reading);
    m_dde.DdeActive = before;
    // Only 1 is success; any other value goes to Failed.
    return measured == 1 ? ExitDone : Failed(quiet);
}

int DirectLink::Transact(const QString &command, QString &reply) {
    return m_protocol.Transact(command, reply) == 1 ? ExitDone : Failed(false);
}

int DirectLink::ReadState(InstrumentCodes &codes) {
    InstrumentState state(m_protocol);
    state.ReadInstrumentState();
    // codes takes what was read even when the check below then fails.
    codes = state;
    // A reply that names no known state leaves its code at 0; a failed transaction is an error.
    if (m_protocol.LastLineErrors != 0 || m_protocol.ReplyComplete != 1)
        return Failed(false);
    return ExitDone;
}

QString DirectLink::Failure() const {
    return DescribeFailedTransaction(m_protocol);
}

int DirectLink::Failed(bool quiet) {
    if (!quiet)
        m_console.Complain(Failure());
    // Every failed transaction gives ExitLinkLost, whether told or not.
    return ExitLinkLost;
}
