#include "StoreWiring.h"

#include "MainForm.h"
#include "MeasurementFile.h"
#include "Recorder.h"

#include <QDir>
#include <QFileInfo>

void ConnectStore(MainForm &window, MeasurementFile &store, Recorder &recorder) {
    QObject::connect(&window, &MainForm::StoreClicked, &window, [&window, &store, &recorder] {
        if (store.BoutonSauveClick() != StoreOutcome::Stored)
            return;
        recorder.ListStored();
        // The chooser's window has gone: say where the list went, the whole path on demand.
        window.Status().Append(QStringLiteral("Stored in ") + QFileInfo(store.SavePath).fileName(),
                               QDir::toNativeSeparators(store.SavePath));
    });
}
