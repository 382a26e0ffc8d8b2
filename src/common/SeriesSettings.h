// The settings of a series as the main window's controls hold them, taken and given back as one
// value: the port, the texts of the four entry boxes, the two threshold check boxes and the action.
#pragma once

#include <QString>

struct SeriesSettings {
    // ComboComx: 0 to 3 for "Com1" to "Com4", -1 when no entry is selected.
    int portIndex = -1;
    // ZValMax, ZValMin, ZCompteMesures, ZTemps2Mesures, as the boxes hold them.
    QString maximum;
    QString minimum;
    QString count;
    QString delay;
    // CheckVMax, CheckVMin
    bool maxChecked = false;
    bool minChecked = false;
    // ChoixAction: 0 "To mark", 1 "To stop", -1 nothing selected
    int actionIndex = -1;

    bool operator==(const SeriesSettings &) const = default;
};

// The controls that hold the settings.
class SeriesSettingsView {
public:
    virtual ~SeriesSettingsView() = default;

    virtual SeriesSettings Settings() const = 0;
    // Writes the port, the delay, the count, the maximum, the minimum, the two check boxes and
    // the action, in that order. Each box whose text changes raises its Change handling, as a
    // user's typing does; a control that already shows its value is left as it is.
    virtual void ApplySettings(const SeriesSettings &settings) = 0;
};
