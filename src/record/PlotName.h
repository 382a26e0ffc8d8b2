// What a screen reader hears of a plot as a whole: how many readings it shows, and over what
// time, the times as the plot labels them (with the date when the readings span days).
#pragma once

#include "record/PlotRange.h"

#include <QString>

// "Plot of the measurements, 12 readings, from 10:00:00 to 10:05:30"; one reading gives "…,
// 1 reading, at 10:00:00", none "…, no readings". times: the earliest and the latest reading's.
QString PlotName(qsizetype count, const PlotRange &times);
