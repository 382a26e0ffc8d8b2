// Ticks of the value axis at 1-2-5 steps, labelled with the SI prefix that suits the range
// ("mV", "µA", "kOhm"; none on dB, °C and °F): the numbers on the ticks, the prefixed unit in
// the axis title.
#pragma once

#include "record/PlotRange.h"

#include <QList>

struct ValueAxisTicks {
    QList<AxisTick> ticks;
    // The unit the labels are in, prefix included.
    QString unit;
};

// The shortest 1-2-5 step that puts at most maxTicks ticks on span.
double ValueTickStep(double span, int maxTicks);

ValueAxisTicks ValueTicks(const PlotRange &range, int maxTicks, const QString &baseUnit);
