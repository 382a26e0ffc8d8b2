#include "record/ValueTicks.h"

#include "record/SiText.h"

#include <algorithm>
#include <cmath>

double ValueTickStep(double span, int maxTicks) {
    // n ticks cover n - 1 steps.
    const double fewest = span / std::max(1, maxTicks - 1);
    if (!(fewest > 0) || !std::isfinite(fewest))
        return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(fewest)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        // A hair of tolerance: a span of exactly four steps of 0.1 is not five.
        if (mantissa * decade >= fewest * (1 - 1e-9))
            return mantissa * decade;
    }
    return 10 * decade;
}

ValueAxisTicks ValueTicks(const PlotRange &range, int maxTicks, const QString &baseUnit) {
    ValueAxisTicks axis;
    const double step = ValueTickStep(range.Span(), maxTicks);
    // Whole multiples of the step, so that zero is exactly zero.
    const double first = std::ceil(range.low / step - 1e-9);
    const double last = std::floor(range.high / step + 1e-9);
    QList<double> positions;
    for (double n = first; n <= last && positions.size() < maxTicks; ++n)
        positions << n * step;
    if (positions.isEmpty()) {
        axis.unit = ScaleFor(0, baseUnit).unit;
        return axis;
    }
    const double largest = std::max(std::abs(positions.first()), std::abs(positions.last()));
    const SiScale scale = ScaleFor(largest, baseUnit);
    axis.unit = scale.unit;
    const int decimals = std::max(0, -int(std::floor(std::log10(step / scale.divisor) + 1e-9)));
    for (const double position : std::as_const(positions))
        axis.ticks.append({position, PlainNumber(position / scale.divisor, decimals)});
    return axis;
}
