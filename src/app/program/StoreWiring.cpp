#include "app/program/StoreWiring.h"

#include "app/window/StatusArea.h"
#include "record/Recorder.h"

StoreOutcome StoreList(MeasurementFile &store, Recorder &recorder, StatusArea &status) {
    const StoreOutcome outcome = store.BoutonSauveClick();
    if (outcome != StoreOutcome::Stored)
        return outcome;
    recorder.ListStored();
    status.AppendFileLine(QStringLiteral("Stored in"), store.SavePath);
    return outcome;
}
