#include "ReadingStatistics.h"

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
    m_minimum = m_count == 1 ? value : std::min(m_minimum, value);
    m_maximum = m_count == 1 ? value : std::max(m_maximum, value);
    const double delta = value - m_mean;
    m_mean += delta / m_count;
    m_squares += delta * (value - m_mean);
}

double ReadingStatistics::StandardDeviation() const {
    return m_count < 2 ? 0.0 : std::sqrt(m_squares / (m_count - 1));
}
