// The exit sequence, run when the main window is asked to close: a running series is stopped,
// a pending entry re-checked, and when the instrument was found at the last opening the port is
// opened once more to give the front-panel keys back with "L1".
#pragma once

#include "Acquisition.h"
#include "AcquisitionState.h"
#include "EntryValidation.h"
#include "MainWindowServices.h"
#include "Protocol.h"
#include "RS232.h"

class ExitSequence {
public:
    ExitSequence(MainWindowServices &window, Acquisition &acquisition, AcquisitionState &state,
                 EntryValidation &validation, Protocol &protocol, RS232 &serial);

    // QueryUnload of the main window: true when the close is cancelled and the window stays. (A
    // close requested while the sequence waits in a box is dropped by the window itself.)
    bool QueryUnload();

private:
    void UnlockInstrumentKeys();

    MainWindowServices &m_window;
    Acquisition &m_acquisition;
    AcquisitionState &m_state;
    EntryValidation &m_validation;
    Protocol &m_protocol;
    RS232 &m_serial;
};
