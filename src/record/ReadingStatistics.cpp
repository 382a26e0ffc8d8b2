#include "ReadingStatistics.h"

#include <algorithm>
#include <cmath>

void ReadingStatistics::Add(const RecordedReading &reading) {
    if (reading.mark == QLatin1String(" +"))
        ++m_above;
    else if (reading.mark == QLatin1String(" -"))
        ++m_below;
    if (!reading.value) {
        ++m_overloads;
        return;
    }
    const double value = *reading.value;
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
