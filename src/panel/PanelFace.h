// What the control panel shows, worked out from the instrument's five codes without widgets:
// the redraw selects, checks and enables from the codes, and keeps what the panel shows where a
// code does not say.
#pragma once

#include "link/InstrumentState.h"

#include <QString>

struct PanelFace {
    qint16 function = 0; // FunctionCode of the selected function option, 0 when none
    qint16 mode = 0;     // ModeCode (1 to 3) of the selected mode option, 0 when none
    bool modesEnabled = true;
    bool beepChecked = false;
    bool autoChecked = false;
    bool autoEnabled = true;
    bool rangeButtonsEnabled = true; // AvanceM and AvanceP
    QString rangeCaption;            // NumRange: the range number shown
    QString rangeTag;                // highest manual range of the function last drawn
    bool holdChecked = false;
    bool holdEnabled = true;
    bool refChecked = false;
    bool refEnabled = true;

    bool operator==(const PanelFace &) const = default;
};

// The face after a redraw from the codes, starting from the face shown now.
PanelFace RedrawnFace(const PanelFace &shown, const InstrumentCodes &codes);

// "<" steps down only above range 1; ">" only while below the tag's highest range.
bool RangeDownAllowed(const PanelFace &face);
bool RangeUpAllowed(const PanelFace &face);
