// What the parameters file and the measurement file need of the main window's controls. The main
// window implements it; the storage module never touches its widgets directly.
#pragma once

#include "acquisition/AcquisitionView.h"

#include <QString>
#include <QStringList>

class StorageView {
public:
    virtual ~StorageView() = default;

    // The main window's title.
    virtual QString WindowTitle() const = 0;
    // ComboComx: 0 to 3 for "Com1" to "Com4", -1 when no entry is selected.
    virtual int PortIndex() const = 0;
    virtual void SetPortIndex(int index) = 0;
    // The four entry boxes; writing one raises its Change handling.
    virtual QString EntryText(EntryBox box) const = 0;
    virtual void SetEntryText(EntryBox box, const QString &text) = 0;
    // CheckVMax, CheckVMin
    virtual bool MaxThresholdChecked() const = 0;
    virtual bool MinThresholdChecked() const = 0;
    virtual void SetMaxThresholdChecked(bool checked) = 0;
    virtual void SetMinThresholdChecked(bool checked) = 0;
    // ChoixAction: 0 "To mark", 1 "To stop", -1 nothing selected
    virtual int ActionIndex() const = 0;
    virtual void SetActionIndex(int index) = 0;
    // ListMesures, every line as the list shows it, and the list title TitreMesure.
    virtual QStringList ListLines() const = 0;
    virtual QString ListTitle() const = 0;
};
