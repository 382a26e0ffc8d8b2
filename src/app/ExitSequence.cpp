#include "ExitSequence.h"

ExitSequence::ExitSequence(MainWindowServices &window, Acquisition &acquisition,
                           AcquisitionState &state, EntryValidation &validation, Protocol &protocol,
                           RS232 &serial)
    : m_window(window)
    , m_acquisition(acquisition)
    , m_state(state)
    , m_validation(validation)
    , m_protocol(protocol)
    , m_serial(serial) {}

bool ExitSequence::QueryUnload() {
    if (m_state.AcqRunning == -1)
        m_acquisition.StopSeries();
    if (m_validation.TestSaisieOk() == 0)
        return true;
    if (m_protocol.InstrumentPresent == 1)
        UnlockInstrumentKeys();
    return false;
}

void ExitSequence::UnlockInstrumentKeys() {
    // The port shown at exit, which may not be the one the instrument was last found on.
    if (m_serial.OpenComPort(m_window.PortText() + QLatin1Char(':')) != 0)
        return;
    // 2 (no complete reply) still sends: the instrument may only have been slow.
    if (m_protocol.DetectInstrument() != 0)
        m_serial.SendLine(QStringLiteral("L1"));
    m_serial.CloseComPort();
}
