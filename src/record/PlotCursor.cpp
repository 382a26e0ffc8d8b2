/*
 * Move first calls Follow so that its index fits the readings given. It then steps or places the
 * cursor and remembers the reading it landed on. Follow uses that reading to find the cursor again
 * after the readings change.
 */
#include "record/PlotCursor.h"

#include "record/Readout.h"

#include <cmath>

namespace {

bool Same(const PlotReading &a, const PlotReading &b) {
    return a.time == b.time && a.value == b.value && a.place == b.place;
}

} // namespace

qsizetype PlotCursor::Move(CursorStep step, const QList<PlotReading> &readings,
                           const PlotRange &shownTime, const PlotRange &shownValue) {
    // Resynchronises before stepping, because m_index refers to the last readings given.
    Follow(readings);
    if (readings.isEmpty())
        return m_index;
    const qsizetype last = readings.size() - 1;
    if (m_index < 0 && (step == CursorStep::Previous || step == CursorStep::Next)) {
        // When no reading is in view, NearestReading gives -1 and the cursor goes to the latest
        // reading.
        m_index =
            NearestReading(readings, shownTime.low / 2 + shownTime.high / 2, shownTime, shownValue);
        if (m_index < 0)
            m_index = last;
    } else {
        // With no cursor, First, Last and the screenful steps start from reading 0.
        qsizetype index = std::max<qsizetype>(m_index, 0);
        const double from = readings.at(index).time;
        switch (step) {
        case CursorStep::Previous:
            index = std::max<qsizetype>(index - 1, 0);
            break;
        case CursorStep::Next:
            index = std::min(index + 1, last);
            break;
        case CursorStep::First:
            index = 0;
            break;
        case CursorStep::Last:
            index = last;
            break;
        case CursorStep::ScreenBack:
            // At least one reading back, then on while the screenful is not yet covered.
            index = std::max<qsizetype>(index - 1, 0);
            // Example: a ten-second view, readings one second apart, cursor at index 20. The steps
            // stop at index 10, the first reading a full ten seconds back.
            while (index > 0 && from - readings.at(index).time < shownTime.Span())
                --index;
            break;
        case CursorStep::ScreenOn:
            index = std::min(index + 1, last);
            while (index < last && readings.at(index).time - from < shownTime.Span())
                ++index;
            break;
        }
        m_index = index;
    }
    m_reading = readings.at(m_index);
    return m_index;
}

void PlotCursor::Follow(const QList<PlotReading> &readings) {
    if (m_index < 0)
        return;
    if (readings.isEmpty()) {
        m_index = -1;
        return;
    }
    // Readings only come after it, unless the plot thinned them.
    if (m_index < readings.size() && Same(readings.at(m_index), m_reading))
        return;
    // Otherwise the scan keeps the reading nearest in time, and stops at an identical reading if
    // it finds one.
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < readings.size(); ++i) {
        if (std::abs(readings.at(i).time - m_reading.time) <
            std::abs(readings.at(nearest).time - m_reading.time))
            nearest = i;
        if (Same(readings.at(i), m_reading)) {
            nearest = i;
            break;
        }
    }
    m_index = nearest;
    m_reading = readings.at(nearest);
}
