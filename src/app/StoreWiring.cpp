#include "StoreWiring.h"

#include "MainForm.h"
#include "MeasurementFile.h"
#include "Recorder.h"

void ConnectStore(MainForm &window, MeasurementFile &store, Recorder &recorder) {
    QObject::connect(&window, &MainForm::StoreClicked, &window, [&store, &recorder] {
        if (store.BoutonSauveClick() == StoreOutcome::Stored)
            recorder.ListStored();
    });
}
