// What the plot says of the reading under the pointer: the reading nearest in time, read out
// with its time to the millisecond, its value with SI prefix, its number or nominal time as
// the list shows it, and its mark.
#pragma once

#include "record/PlotData.h"

// The index of the reading nearest in time to `time` among those in view (within both ranges);
// the earlier one on a tie; -1 when none is in view.
qsizetype NearestReading(const QList<PlotReading> &readings, double time,
                         const PlotRange &shownTime, const PlotRange &shownValue);

// "14:03:07.125   12.34 mV   No. 4   Mark +"; a series reading gives its nominal time
// ("At 20 s") in place of the number; withDate puts the date before the time.
QString ReadoutText(const PlotReading &reading, const QString &unit, bool withDate);
