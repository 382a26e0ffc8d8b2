// The readings of the measurement list as the recorder keeps them, one per list line, with their
// running statistics; the plot and the export read them, and hear of each change.
#pragma once

#include "record/ReadingStatistics.h"
#include "record/RecordedReading.h"

#include <QList>
#include <QObject>

class ListReadings : public QObject {
    Q_OBJECT
public:
    const QList<RecordedReading> &Readings() const { return m_readings; }
    const ReadingStatistics &Statistics() const { return m_statistics; }

    void Append(const RecordedReading &reading);
    void Clear();

signals:
    void ReadingAdded(const RecordedReading &reading);
    void Cleared();

private:
    QList<RecordedReading> m_readings;
    ReadingStatistics m_statistics;
};
