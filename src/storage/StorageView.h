// What the parameters file and the measurement file need of the main window's controls. The main
// window implements it; the storage module never touches its widgets directly.
#pragma once

#include "common/SeriesSettings.h"

#include <QString>
#include <QStringList>

class StorageView : public SeriesSettingsView {
public:
    // The main window's title.
    virtual QString WindowTitle() const = 0;
    // ListMesures, every line as the list shows it, and the list title TitreMesure.
    virtual QStringList ListLines() const = 0;
    virtual QString ListTitle() const = 0;
};
