// Durations as the command line takes them: a plain number of seconds ("90", "0.5"), or numbers
// with units, largest first ("8h", "90m", "1h30m", "2d", "250ms").
#pragma once

#include <QString>

#include <optional>

struct ParsedDuration {
    std::optional<double> seconds;
    QString error; // why the text is no duration; empty when seconds is set
};

// Longer than any run needs, short enough that no clock arithmetic overflows.
constexpr double LongestDurationSeconds = 100.0 * 365 * 24 * 3600;

// Zero and up to LongestDurationSeconds; letters of the units in lower case, no signs, no
// spaces, each unit at most once.
ParsedDuration ParseDuration(const QString &text);
