// The plot's keyboard cursor: one of the shown readings, walked from reading to reading in the
// order they came, to the first or the last, or a screenful at a time. It stays on its reading
// while readings are added, and on the nearest one kept when a long plot thins its readings.
#pragma once

#include "record/KeptReadings.h"

enum class CursorStep { Previous, Next, First, Last, ScreenBack, ScreenOn };

class PlotCursor {
public:
    // The reading's index in the readings last given; -1 while there is no cursor.
    qsizetype Index() const { return m_index; }

    // Moves the cursor, or places it: Previous and Next place it on the reading nearest the
    // middle of the view (the latest reading when none is in view). A screenful is the time in
    // view. Returns the new index (-1 when there is no reading).
    qsizetype Move(CursorStep step, const QList<PlotReading> &readings, const PlotRange &shownTime,
                   const PlotRange &shownValue);
    // The readings changed: the cursor finds its reading again, or the nearest in time.
    void Follow(const QList<PlotReading> &readings);
    void Clear() { m_index = -1; }

private:
    qsizetype m_index = -1;
    PlotReading m_reading;
};
