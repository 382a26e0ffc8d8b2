/*
 * Picks which slot a late reading takes, counting the slots passed over under Skip.
 */
#include "common/SeriesPacing.h"

qint64 SeriesPacing::SlotToTake(qint64 slot, Clock::time_point now, qint64 &skipped) const {
    if (m_lateSlots == LateSlots::RunAtOnce || m_interval <= Clock::duration::zero())
        return slot;
    const qint64 passed = (now - m_start) / m_interval;
    if (passed <= slot)
        return slot;
    skipped += passed - slot;
    return passed;
}
