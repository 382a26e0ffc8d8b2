// A stretch of one plot axis: times in milliseconds since the epoch, or values in the base unit.
#pragma once

struct PlotRange {
    double low = 0;
    double high = 1;

    double Span() const { return high - low; }
    bool Contains(double x) const { return low <= x && x <= high; }
    bool operator==(const PlotRange &) const = default;
};

// A labelled tick of an axis, at a position of its range.
#include <QString>

struct AxisTick {
    double position = 0;
    QString label;

    bool operator==(const AxisTick &) const = default;
};
