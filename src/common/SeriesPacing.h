// When the readings of a timed series fall due, for the window's series and the command line's
// log alike: slot n is due at the start plus n intervals, so that a late reading never pushes the
// later ones back. The two differ only in what becomes of a slot whose time has passed, and why:
// - the window's series runs it at once (LateSlots::RunAtOnce): the user asked for so many
//   readings, and the list gives each its nominal seconds;
// - the command line's log skips it (LateSlots::Skip): a log held up for long (a stopped process,
//   a suspended laptop, a port opened again) would otherwise take a burst of readings at one
//   moment, each under a time it was not taken at; the last slot passed is taken now and the
//   others are counted as skipped.
#pragma once

#include <QtGlobal>

#include <chrono>

enum class LateSlots { RunAtOnce, Skip };

class SeriesPacing {
public:
    using Clock = std::chrono::steady_clock;

    SeriesPacing() = default;
    SeriesPacing(Clock::time_point start, Clock::duration interval, LateSlots lateSlots)
        : m_start(start)
        , m_interval(interval)
        , m_lateSlots(lateSlots) {}

    Clock::time_point Start() const { return m_start; }
    Clock::time_point Due(qint64 slot) const { return m_start + slot * m_interval; }
    // The slot to take at now in place of slot: slot itself, or under Skip the last slot whose
    // time has passed, the ones passed over being added to skipped.
    qint64 SlotToTake(qint64 slot, Clock::time_point now, qint64 &skipped) const;

private:
    Clock::time_point m_start;
    Clock::duration m_interval{};
    LateSlots m_lateSlots = LateSlots::RunAtOnce;
};
