/*
 * Runs the measurement file's store, and only when it reports Stored, clears the not-saved flag,
 * tells the recorder and adds the saved path to the status area.
 */
#include "app/program/StoreList.h"

#include "app/window/StatusArea.h"
#include "record/Recorder.h"

StoreOutcome StoreList(MeasurementFile &store, AcquisitionState &state, Recorder &recorder,
                       StatusArea &status) {
    const StoreOutcome outcome = store.BoutonSauveClick();
    if (outcome != StoreOutcome::Stored)
        return outcome;
    state.ListNotSaved = 0;
    recorder.ListStored();
    status.AppendFileLine(QStringLiteral("Stored in"), store.SavePath);
    return outcome;
}
