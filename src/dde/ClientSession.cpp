#include "dde/ClientSession.h"

#include "common/MainWindowServices.h"
#include "link/Protocol.h"
#include "link/RS232.h"

ClientSessionOutcome RunClientSession(MainWindowServices &window, Protocol &protocol, RS232 &serial,
                                      const std::function<bool()> &work) {
    window.ClearStatus();
    if (protocol.OpenAndDetect() != 1) {
        return protocol.OpenResult != 0 ? ClientSessionOutcome::PortUnavailable
                                        : ClientSessionOutcome::NoInstrument;
    }
    const bool done = work();
    serial.CloseComPort();
    window.ShowReady();
    return done ? ClientSessionOutcome::Done : ClientSessionOutcome::Failed;
}
