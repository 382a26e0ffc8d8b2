#include "common/ThresholdMark.h"

#include <cmath>
#include <limits>

namespace {

// A magnitude beyond the single range keeps its double value, which compares the same way,
// instead of overflowing.
double RoundedToSingle(double value) {
    if (std::abs(value) > double(std::numeric_limits<float>::max()))
        return value;
    return double(float(value));
}

} // namespace

QString MarkAgainstThresholds(double value, std::optional<double> maximum,
                              std::optional<double> minimum) {
    const double single = RoundedToSingle(value);
    if (maximum && single >= RoundedToSingle(*maximum))
        return QStringLiteral(" +");
    if (minimum && single <= RoundedToSingle(*minimum))
        return QStringLiteral(" -");
    return {};
}
