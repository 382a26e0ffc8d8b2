// The readings a plot draws, gathered by unit (a recording whose function changed during a log
// is plotted one unit at a time), with what follows them at the cost of one step a reading: the
// readings kept in bounded memory, the statistics and the bounded curve of each unit, and the
// times of the overloads.
#pragma once

#include "record/CurveEnvelope.h"
#include "record/KeptReadings.h"
#include "record/KeptTimes.h"
#include "record/PlotRange.h"
#include "record/ReadingStatistics.h"
#include "record/RecordedReading.h"

#include <QList>
#include <QStringList>

struct UnitSeries {
    // A few hundred buckets: more points than the curve has pixels across would only cost time.
    static constexpr int EnvelopeBuckets = 400;

    QString unit;
    KeptReadings readings;
    ReadingStatistics statistics;
    CurveEnvelope curve{EnvelopeBuckets};
    CurveEnvelope marked{EnvelopeBuckets};
    // The earliest and the latest time (a clock set back can put readings out of order).
    PlotRange times;
};

class PlotData {
public:
    void Append(const RecordedReading &reading);
    void Clear();

    // The units in the order of their first reading.
    const QList<UnitSeries> &Units() const { return m_units; }
    // The index of the unit in Units(); -1 when no reading has it.
    qsizetype UnitIndex(const QString &unit) const;
    // The unit of the latest reading with a value (empty for a reading of no known unit).
    QString LatestUnit() const { return m_latestUnit; }
    // Times of the overload readings (they have neither value nor unit).
    const KeptTimes &OverloadTimes() const { return m_overloadTimes; }

private:
    QList<UnitSeries> m_units;
    QString m_latestUnit;
    KeptTimes m_overloadTimes;
};

// The time of a reading on the plot: milliseconds since the epoch.
double PlotTime(const RecordedReading &reading);
