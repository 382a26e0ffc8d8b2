// The measurement file: the Store button's click, which lets the user pick a file in the chooser,
// and SaveMeasurements, which asks the remaining questions and writes the list with its optional
// header. An earlier file of the chosen name stays whole when writing fails.
#pragma once

#include "common/Prompts.h"
#include "storage/StorageView.h"

#include <QString>

// How a store ended. The exit sequence goes on after NotStored (an empty list, the chooser
// cancelled, No to replacing a file) but not after Failed (the file could not be opened or
// written), since the list would be lost.
enum class StoreOutcome { Stored, NotStored, Failed };

class MeasurementFile {
public:
    // folder: where the chooser opens, the folder of the program's files.
    MeasurementFile(StorageView &view, Prompts &prompts, const QString &folder);

    // The full path chosen in the chooser, "" when the user cancelled it.
    QString SavePath;

    // Click of BoutonSauve: the chooser, then SaveMeasurements.
    StoreOutcome BoutonSauveClick();
    // Writes the list into path after the existence and header questions; every message is
    // shown here. An empty path (the chooser cancelled) writes nothing and asks nothing.
    StoreOutcome SaveMeasurements(const QString &path);

private:
    // The header lines: window title, date and time, the user's title when not empty, the
    // list title.
    QStringList HeaderLines();

    StorageView &m_view;
    Prompts &m_prompts;
    const QString m_folder;
};
