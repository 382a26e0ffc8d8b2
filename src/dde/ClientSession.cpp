/*
 * The port is closed and "Ready" printed only after work has run, so anything work writes, such as
 * a reply, is in place first.
 */
#include "dde/ClientSession.h"

#include "common/StatusSink.h"
#include "link/Protocol.h"
#include "link/RS232.h"

ClientSessionOutcome RunClientSession(StatusSink &status, Protocol &protocol, RS232 &serial,
                                      const std::function<bool()> &work) {
    status.ClearStatus();
    if (protocol.OpenAndDetect() != 1) {
        // A nonzero open result means the port itself did not open; zero means it opened but
        // detection found no instrument.
        return protocol.OpenResult != 0 ? ClientSessionOutcome::PortUnavailable
                                        : ClientSessionOutcome::NoInstrument;
    }
    const bool done = work();
    serial.CloseComPort();
    status.ShowReady();
    return done ? ClientSessionOutcome::Done : ClientSessionOutcome::Failed;
}
