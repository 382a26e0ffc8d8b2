// What a run of readings did, told on standard error when it ends: the readings taken, those
// that failed, the slots missed while the run was held up, how many a publisher delivered (when
// one counts them), and the minimum, maximum and mean of each unit's values.
#pragma once

#include "record/ReadingStatistics.h"
#include "record/RecordedReading.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class RunSummary {
public:
    // A reading taken (with a value or not: an overload, a reply that is no reading).
    void Add(const RecordedReading &reading);
    void AddFailed() { ++m_failed; }
    void SetMissed(qint64 missed) { m_missed = missed; }
    // Told only once set.
    void SetPublished(qint64 readings) { m_published = readings; }

    // "3 readings, 1 failed, 0 missed slots; V: minimum 0.5, maximum 2.5, mean 1.5". Numbers
    // with a dot, whatever the locale.
    QString Text() const;

private:
    qint64 m_readings = 0;
    qint64 m_failed = 0;
    qint64 m_missed = 0;
    std::optional<qint64> m_published;
    // Each unit's values, in the order the units came.
    QList<std::pair<QString, ReadingStatistics>> m_units;
};
