// The thresholds a plot draws as lines: the main window's boxes, or a recorded series' header;
// none where the box is not checked.
#pragma once

#include <optional>

struct PlotThresholds {
    std::optional<double> maximum;
    std::optional<double> minimum;
};
