#include "StoreWiring.h"

#include "MainForm.h"
#include "MeasurementFile.h"

void ConnectStore(MainForm &window, MeasurementFile &store) {
    QObject::connect(&window, &MainForm::StoreClicked, &window,
                     [&store] { store.BoutonSauveClick(); });
}
