// Checks of the four series entry boxes (thresholds, count, delay) when the focus leaves them or
// Enter is pressed, the count and delay validators of a series start, and the exit's re-check.
#pragma once

#include "acquisition/AcquisitionState.h"
#include "common/EntryView.h"
#include "common/Prompts.h"

#include <QString>

class EntryValidation {
public:
    EntryValidation(EntryView &view, Prompts &prompts, AcquisitionState &state);

    // 1 when the box's text changed since it last passed its check.
    qint16 MaxChanged = 0;
    qint16 MinChanged = 0;
    qint16 CountChanged = 0;
    qint16 DelayChanged = 0;
    // 1 while a failed check puts the focus back into its box: focus checks then do nothing.
    qint16 ValidationBusy = 0;

    // Threshold text: 1 when it is a number under the user's locale that fits single precision
    // (the thresholds are kept so), else 0 after "Bad format (must be numeric).".
    qint16 CheckNumeric(const QString &text);
    // 1 when ZValMax is above ZValMin, else 0 after its message; equal values are refused.
    qint16 CheckMinBelowMax();
    // -1 when ZCompteMesures holds a count from 1 to 9999: RemainingCount is set and the box
    // rewritten with the whole number; else 0 after its message.
    qint16 ValidateCount();
    // -1 when ZTemps2Mesures holds a delay from 1 to 65 s: DelaySeconds is set and the box
    // rewritten with the whole number; else 0 after its message.
    qint16 ValidateDelay();
    // Re-checks the first edited box that has not passed its check since; 1 when it now passes
    // or none was edited, else 0.
    qint16 TestSaisieOk();

    // Events of the boxes.
    void OnChange(EntryBox box);
    void OnLostFocus(EntryBox box);
    void OnEnterPressed(EntryBox box);

private:
    qint16 &ChangedFlag(EntryBox box);
    void ShowWarning(const QString &title, const QString &text);

    EntryView &m_view;
    Prompts &m_prompts;
    AcquisitionState &m_state;
};
