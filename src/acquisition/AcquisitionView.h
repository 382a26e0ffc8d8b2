// What the acquisition needs of the main window's controls. The main window implements it; the
// module never touches its widgets directly.
#pragma once

#include "common/EntryView.h"

#include <QString>

class QTimer;

class AcquisitionView : public EntryView {
public:
    // ListMesures
    virtual int ListCount() const = 0;
    virtual void AppendListLine(const QString &line) = 0;
    virtual void ClearList() = 0;
    // TitreMesure
    virtual QString ListTitle() const = 0;
    virtual void SetListTitle(const QString &title) = 0;
    // Caption of BoutonRun
    virtual void SetRunCaption(const QString &caption) = 0;
    // OneShootOption; changing it raises its Click handling, as a user's click does.
    virtual bool OneShotChecked() const = 0;
    virtual void SetOneShotChecked(bool checked) = 0;
    // CheckVMax, CheckVMin
    virtual bool MaxThresholdChecked() const = 0;
    virtual bool MinThresholdChecked() const = 0;
    // ChoixAction: 0 "To mark", 1 "To stop", -1 nothing selected
    virtual int ActionIndex() const = 0;
    // TimerAcq, whose Timer event runs the series tick
    virtual QTimer &TimerAcq() = 0;
};
