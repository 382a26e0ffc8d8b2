// The window's way to the instrument for a client's command: the port opened around it with
// its status lines, refused while a series, the control panel or a message box holds the port,
// and a measurement that goes into the list as any one-shot.
#pragma once

#include "dde/InstrumentAccess.h"

class Acquisition;
class AcquisitionView;
class Protocol;
class StatusSink;

class WindowInstrument : public InstrumentAccess {
public:
    WindowInstrument(StatusSink &status, AcquisitionView &view, Acquisition &acquisition,
                     Protocol &protocol);

    ClientBusy Busy(bool starting) const override;
    ClientSessionOutcome Run(const std::function<bool()> &work) override;
    ClientSessionOutcome Measure(TakenReading &taken) override;

private:
    StatusSink &m_status;
    AcquisitionView &m_view;
    Acquisition &m_acquisition;
    Protocol &m_protocol;
};
