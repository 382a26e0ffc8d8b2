#include "app/program/StoreWiring.h"

#include "app/window/StatusArea.h"
#include "record/Recorder.h"

#include <QDir>
#include <QFileInfo>

StoreOutcome StoreList(MeasurementFile &store, Recorder &recorder, StatusArea &status) {
    const StoreOutcome outcome = store.BoutonSauveClick();
    if (outcome != StoreOutcome::Stored)
        return outcome;
    recorder.ListStored();
    // The chooser's window has gone: say where the list went, the whole path on demand.
    status.Append(QStringLiteral("Stored in ") + QFileInfo(store.SavePath).fileName(),
                  QDir::toNativeSeparators(store.SavePath));
    return outcome;
}
