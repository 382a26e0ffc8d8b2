// The acquisition's program-wide state: one instance for the whole run, shared by the entry
// validation (which sets the count and the delay) and the acquisition (which uses all of it).
#pragma once

#include <QtGlobal>

struct AcquisitionState {
    // -1 while a timed series runs, else 0.
    qint16 AcqRunning = 0;
    // -1 when the list has changed since it was last stored, else 0.
    qint16 ListNotSaved = 0;
    // Measurements still to take in the series; set by ValidateCount.
    qint16 RemainingCount = 0;
    // Successful measurements of the current series.
    qint16 MeasureIndex = 0;
    // Seconds between two measurements of a series; set by ValidateDelay.
    qint16 DelaySeconds = 0;
    // Thresholds captured from ZValMax and ZValMin when a series starts.
    float ThresholdMax = 0.0f;
    float ThresholdMin = 0.0f;
};
