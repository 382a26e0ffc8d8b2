// The mark a reading gets against the thresholds the user set, the same in the window's list and
// in the command line's log: " +" at or above the maximum, else " -" at or below the minimum.
#pragma once

#include <QString>

#include <optional>

// Compared in single precision, in which the window keeps its thresholds: a value that rounds to
// a threshold meets it. A threshold left out marks nothing.
QString MarkAgainstThresholds(double value, std::optional<double> maximum,
                              std::optional<double> minimum);
