// The exit sequence, run when the main window is asked to close: a running series is stopped,
// a pending entry re-checked, an unsaved list offered for storing, the entry parameters saved,
// and when the instrument was found at the last opening the port is opened once more to give
// the front-panel keys back with "L1".
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionState.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/EntryValidation.h"
#include "common/Prompts.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "storage/MeasurementFile.h"
#include "storage/ParametersFile.h"

#include <functional>

class ExitSequence {
public:
    ExitSequence(AcquisitionView &view, Acquisition &acquisition, AcquisitionState &state,
                 EntryValidation &validation, std::function<StoreOutcome()> storeList,
                 ParametersFile &parameters, Protocol &protocol, RS232 &serial, Prompts &prompts);

    // QueryUnload of the main window: true when the close is cancelled and the window stays. (A
    // request to end that comes while the sequence runs is dropped by CloseRequests.)
    bool QueryUnload();

private:
    // The store question for an unsaved list; false when a store failed on its file, so that
    // the list is not lost with the window.
    bool OfferToStore();
    void UnlockInstrumentKeys();

    AcquisitionView &m_view;
    Acquisition &m_acquisition;
    AcquisitionState &m_state;
    EntryValidation &m_validation;
    // The Store button's own step, so that a store at the exit is followed by what follows one.
    std::function<StoreOutcome()> m_storeList;
    ParametersFile &m_parameters;
    Protocol &m_protocol;
    RS232 &m_serial;
    Prompts &m_prompts;
};
