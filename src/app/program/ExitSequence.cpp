#include "app/program/ExitSequence.h"

#include "common/ProductName.h"
#include "link/PortNames.h"

ExitSequence::ExitSequence(AcquisitionView &view, Acquisition &acquisition, AcquisitionState &state,
                           EntryValidation &validation, std::function<StoreOutcome()> storeList,
                           ParametersFile &parameters, Protocol &protocol, RS232 &serial,
                           Prompts &prompts)
    : m_view(view)
    , m_acquisition(acquisition)
    , m_state(state)
    , m_validation(validation)
    , m_storeList(std::move(storeList))
    , m_parameters(parameters)
    , m_protocol(protocol)
    , m_serial(serial)
    , m_prompts(prompts) {}

bool ExitSequence::QueryUnload() {
    if (m_state.AcqRunning == -1)
        m_acquisition.StopSeries();
    if (m_validation.TestSaisieOk() == 0)
        return true;
    if (!OfferToStore())
        return true;
    m_parameters.MemoParameters();
    if (m_protocol.InstrumentPresent == 1)
        UnlockInstrumentKeys();
    return false;
}

bool ExitSequence::OfferToStore() {
    if (m_view.ListCount() < 1 || m_state.ListNotSaved != -1)
        return true;
    if (m_prompts.MessageBox(
            PromptIcon::Question, PromptButtons::YesNo, ProductName() + QStringLiteral(" - Exit"),
            QStringLiteral("Do you wish to store measurements list ?")) != PromptAnswer::Yes)
        return true;
    // A store the user cancelled lets the exit go on; one that could not open or write its file
    // keeps the window and its list.
    return m_storeList() != StoreOutcome::Failed;
}

void ExitSequence::UnlockInstrumentKeys() {
    // The port shown at exit, which may not be the one the instrument was last found on.
    if (m_serial.OpenComPort(DeviceNameOf(m_protocol.Port())) != 0)
        return;
    // 2 (no complete reply) still sends: the instrument may only have been slow.
    if (m_protocol.DetectInstrument() != 0)
        m_serial.SendLine(QStringLiteral("L1"));
    m_serial.CloseComPort();
}
