/*
 * Keeps the list and its statistics in step, signalling listeners after each append or clear.
 */
#include "record/ListReadings.h"

void ListReadings::Append(const RecordedReading &reading) {
    m_readings.append(reading);
    m_statistics.Add(reading);
    emit ReadingAdded(reading);
}

void ListReadings::Clear() {
    m_readings.clear();
    m_statistics.Clear();
    emit Cleared();
}
