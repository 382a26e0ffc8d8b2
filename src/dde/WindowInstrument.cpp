/*
 * Gives the window's InstrumentAccess. Busy and Run forward to the shared client-session helpers
 * with the protocol's serial port. Measure takes a one-shot reading through the acquisition and,
 * when no reading comes back, works out why from the state that remains.
 */
#include "dde/WindowInstrument.h"

#include "acquisition/Acquisition.h"
#include "link/Protocol.h"

WindowInstrument::WindowInstrument(StatusSink &status, AcquisitionView &view,
                                   Acquisition &acquisition, Protocol &protocol)
    : m_status(status)
    , m_view(view)
    , m_acquisition(acquisition)
    , m_protocol(protocol) {}

ClientBusy WindowInstrument::Busy(bool starting) const {
    return BusyFor(starting, m_protocol.Serial());
}

ClientSessionOutcome WindowInstrument::Run(const std::function<bool()> &work) {
    return RunClientSession(m_status, m_protocol, m_protocol.Serial(), work);
}

ClientSessionOutcome WindowInstrument::Measure(TakenReading &taken) {
    if (const std::optional<TakenReading> reading = m_acquisition.OneShotMeasure()) {
        taken = *reading;
        return ClientSessionOutcome::Done;
    }
    // The causes are checked in order: a full list first, then a port that failed to open, then
    // whether an instrument was detected. A detected instrument (1) whose reading still failed
    // gives Failed.
    if (m_view.ListCount() >= Acquisition::MaxListLines)
        return ClientSessionOutcome::ListFull;
    if (m_protocol.OpenResult != 0)
        return ClientSessionOutcome::PortUnavailable;
    return m_protocol.InstrumentPresent == 1 ? ClientSessionOutcome::Failed
                                             : ClientSessionOutcome::NoInstrument;
}
