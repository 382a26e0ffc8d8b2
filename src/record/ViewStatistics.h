// The statistics of the readings in view and their texts: the Count row says "N of M" while
// only N of the unit's M readings are in view, "M" when all are; the other rows follow the same
// readings. Values are written with SI prefixes: extremes with the readings' own digits, the
// mean with six significant digits, the standard deviation with three.
#pragma once

#include "record/PlotData.h"

struct ViewStatistics {
    // The unit's values in view, their marks and the overloads in view.
    ReadingStatistics inView;
    // All the unit's readings with a value.
    int total = 0;
};

// The statistics of the unit's readings in view: within both ranges (a rectangle zoomed into
// holds the readings the user chose); the overloads within the time.
ViewStatistics StatisticsInView(const UnitSeries &series, const KeptTimes &overloadTimes,
                                const PlotRange &time, const PlotRange &value);
// The statistics of all the readings, from what follows them as they arrive.
ViewStatistics StatisticsOfAll(const UnitSeries &series, const KeptTimes &overloadTimes);

// The rows' texts in order: count, minimum, maximum, mean, standard deviation, marked " +",
// marked " -", overloads.
QStringList StatisticsTexts(const ViewStatistics &statistics, const QString &unit);
