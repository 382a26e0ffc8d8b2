/*
 * Keeps running counts, extremes, mean and sum of squared distances, which Add updates one reading
 * at a time and Merge combines from another set. Marks are counted whether or not the reading has
 * a value, and an overload adds only to the overload count.
 */
#include "record/ReadingStatistics.h"

#include <algorithm>
#include <cmath>

void ReadingStatistics::Add(const RecordedReading &reading) {
    Add(reading.value, MarkSign(reading.mark));
}

void ReadingStatistics::Add(std::optional<double> reading, char mark) {
    if (mark == '+')
        ++m_above;
    else if (mark == '-')
        ++m_below;
    if (!reading) {
        ++m_overloads;
        return;
    }
    const double value = *reading;
    ++m_count;
    // The first value sets both extremes, since the zero defaults are no reading.
    m_minimum = m_count == 1 ? value : std::min(m_minimum, value);
    m_maximum = m_count == 1 ? value : std::max(m_maximum, value);
    const double delta = value - m_mean;
    m_mean += delta / m_count;
    // Uses the mean from both before and after the update: values 2 then 4 give mean 3 and squares
    // 0 + 2·1 = 2, so the deviation is sqrt(2/1).
    m_squares += delta * (value - m_mean);
}

void ReadingStatistics::Merge(const ReadingStatistics &other) {
    m_above += other.m_above;
    m_below += other.m_below;
    m_overloads += other.m_overloads;
    if (other.m_count == 0)
        return;
    if (m_count == 0) {
        m_count = other.m_count;
        m_minimum = other.m_minimum;
        m_maximum = other.m_maximum;
        m_mean = other.m_mean;
        m_squares = other.m_squares;
        return;
    }
    // Chan's combination of two running means and sums of squared distances.
    const double count = double(m_count) + other.m_count;
    const double delta = other.m_mean - m_mean;
    m_mean += delta * other.m_count / count;
    m_squares += other.m_squares + delta * delta * m_count * other.m_count / count;
    m_minimum = std::min(m_minimum, other.m_minimum);
    m_maximum = std::max(m_maximum, other.m_maximum);
    m_count += other.m_count;
}

double ReadingStatistics::StandardDeviation() const {
    return m_count < 2 ? 0.0 : std::sqrt(m_squares / (m_count - 1));
}
