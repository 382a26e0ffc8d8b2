/*
 * Stores the list and reports only the file name in the status line, with the full native path
 * kept as the detail. It also connects the window's Store button to that store. Any outcome other
 * than Stored returns at once, leaving the flag and the recorder untouched.
 */
#include "app/program/StoreWiring.h"

#include "app/window/MainForm.h"
#include "app/window/StatusArea.h"
#include "record/Recorder.h"

#include <QDir>
#include <QFileInfo>

StoreOutcome StoreList(MeasurementFile &store, AcquisitionState &state, Recorder &recorder,
                       StatusArea &status) {
    const StoreOutcome outcome = store.BoutonSauveClick();
    if (outcome != StoreOutcome::Stored)
        return outcome;
    state.ListNotSaved = 0;
    recorder.ListStored();
    // The chooser's window has gone: say where the list went, the whole path on demand.
    status.Append(QStringLiteral("Stored in ") + QFileInfo(store.SavePath).fileName(),
                  QDir::toNativeSeparators(store.SavePath));
    return outcome;
}

void ConnectStore(MainForm &window, MeasurementFile &store, AcquisitionState &state,
                  Recorder &recorder) {
    // The lambda holds references, so the window, store, state and recorder must outlive the
    // connection.
    QObject::connect(&window, &MainForm::StoreClicked, &window,
                     [&window, &store, &state, &recorder] {
                         StoreList(store, state, recorder, window.Status());
                     });
}
