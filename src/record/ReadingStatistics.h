// Running statistics of the list's values: count, extremes, mean, standard deviation and the
// readings marked against the thresholds. Each new reading costs the same, however many came
// before it.
#pragma once

#include "record/RecordedReading.h"

#include <optional>

class ReadingStatistics {
public:
    void Add(const RecordedReading &reading);
    // A value (none for an overload) with its mark: '+', '-' or 0 for none.
    void Add(std::optional<double> value, char mark);
    // Overloads: readings without a value.
    void AddOverloads(qsizetype count) { m_overloads += int(count); }
    // Adds the readings that other counted, as if each had been added here.
    void Merge(const ReadingStatistics &other);
    void Clear() { *this = ReadingStatistics(); }

    // Readings with a value (overloads have none).
    int Count() const { return m_count; }
    int Overloads() const { return m_overloads; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Mean() const { return m_mean; }
    // Sample standard deviation; 0 below two values.
    double StandardDeviation() const;
    // Readings marked " +" (at or above the maximum) and " -" (at or below the minimum).
    int AboveMaximum() const { return m_above; }
    int BelowMinimum() const { return m_below; }

private:
    int m_count = 0;
    int m_overloads = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    // Welford's running mean and sum of squared distances: no loss of precision on long runs.
    double m_mean = 0;
    double m_squares = 0;
    int m_above = 0;
    int m_below = 0;
};
