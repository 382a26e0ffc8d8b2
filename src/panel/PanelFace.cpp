#include "panel/PanelFace.h"

#include "common/NumberText.h"

namespace {

// The highest manual range of the functions that have a range to step through.
QString HighestRange(qint16 functionCode, const QString &previous) {
    switch (functionCode) {
    case 1:
        return QStringLiteral("5");
    case 3:
        return QStringLiteral("4");
    case 4:
        return QStringLiteral("6");
    default:
        return previous;
    }
}

} // namespace

PanelFace RedrawnFace(const PanelFace &shown, const InstrumentCodes &codes) {
    PanelFace face = shown;

    if (codes.FunctionCode >= 1 && codes.FunctionCode <= 8) {
        face.function = codes.FunctionCode;
        face.rangeTag = HighestRange(codes.FunctionCode, shown.rangeTag);
    }

    if (codes.ModeCode >= 1 && codes.ModeCode <= 3) {
        face.mode = codes.ModeCode;
        face.modesEnabled = true;
    } else if (codes.ModeCode == 6) {
        face.modesEnabled = false;
    }

    if (codes.BeepCode == 4)
        face.beepChecked = true;
    else if (codes.BeepCode == 5)
        face.beepChecked = false;

    int rangeShown = codes.RangeCode;
    if (codes.RangeCode <= 10) {
        face.autoChecked = false;
        const bool steppable = codes.DisplayCode == 4 && !codes.HasFixedRange();
        face.autoEnabled = steppable;
        face.rangeButtonsEnabled = steppable;
    } else {
        face.autoChecked = true;
        face.autoEnabled = true;
        face.rangeButtonsEnabled = false;
        rangeShown -= 10;
    }
    face.rangeCaption = QString::number(rangeShown);

    // HOLDMode and REFMode for the display codes 1 to 4: only what can be switched is enabled.
    struct DisplayBoxes {
        bool holdChecked, holdEnabled, refChecked, refEnabled;
    };
    static constexpr DisplayBoxes displays[] = {
        {true, true, false, true},   // HOLD
        {false, true, true, true},   // REF
        {true, false, true, true},   // HOLD+REF: only the offset box can be unchecked
        {false, true, false, false}, // NORMAL: only hold can be switched on
    };
    if (codes.DisplayCode >= 1 && codes.DisplayCode <= 4) {
        const DisplayBoxes &boxes = displays[codes.DisplayCode - 1];
        face.holdChecked = boxes.holdChecked;
        face.holdEnabled = boxes.holdEnabled;
        face.refChecked = boxes.refChecked;
        face.refEnabled = boxes.refEnabled;
    }
    return face;
}

bool RangeDownAllowed(const PanelFace &face) {
    return LeadingNumber(face.rangeCaption) > 1;
}

bool RangeUpAllowed(const PanelFace &face) {
    return LeadingNumber(face.rangeTag) > LeadingNumber(face.rangeCaption);
}
