// Ticks of the time axis at round steps of the local clock (10 ms to 30 s, 1 to 30 min, 1 to
// 12 h, days), so that labels read "10:42:00", "10:42:30"; a tick at midnight is labelled
// with its date, so a plot that spans midnight says which day each side is.
#pragma once

#include "record/PlotRange.h"

#include <QList>

// The shortest round step, in milliseconds, that puts at most maxTicks ticks on spanMs.
qint64 TimeTickStep(double spanMs, int maxTicks);

// The ticks within range (milliseconds since the epoch), at most maxTicks of them.
QList<AxisTick> TimeTicks(const PlotRange &range, int maxTicks);

// "Time (14 Mar 2025)", or with both dates when the range spans midnight.
QString TimeAxisTitle(const PlotRange &range);
