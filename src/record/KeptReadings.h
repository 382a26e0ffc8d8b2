// A unit's readings as a plot keeps them, in the order they came, in bounded memory: every
// reading while there are at most MaxBuckets; beyond that, neighbours gathered in buckets of 2, 4,
// 8... readings, each kept by its lowest and its highest reading (so that no peak is lost) and
// the statistics of all its readings. Adding a reading costs the same at the first and at the
// last reading of a recording of any length.
#pragma once

#include "record/PlotRange.h"
#include "record/ReadingStatistics.h"

#include <QList>

#include <array>

// One reading with a value, as compact as a long recording needs it.
struct PlotReading {
    // Milliseconds since the epoch.
    double time = 0;
    double value = 0;
    // The number the list line shows: a one-shot's sequence number, a series reading's nominal
    // time in seconds; -1 when the line shows none.
    int place = -1;
    // '+', '-' or 0.
    char mark = 0;
    bool series = false;
};

class KeptReadings {
public:
    // A quarter of a million buckets: tens of megabytes, and far more readings than a plot has
    // pixels across even when zoomed far in.
    static constexpr qsizetype MaxBuckets = 1 << 18;

    explicit KeptReadings(qsizetype maxBuckets = MaxBuckets);

    void Add(const PlotReading &reading);

    // The readings kept, in the order they came: all of them unless Thinned().
    const QList<PlotReading> &Readings() const { return m_readings; }
    // The readings added.
    qsizetype Count() const { return m_count; }
    bool Thinned() const { return m_bucketSize > 1; }

    // The statistics of the readings within both ranges: exact while every reading is kept;
    // beyond that, a bucket whose readings all lie within counts whole, and one across an edge
    // of the ranges by its kept readings.
    ReadingStatistics StatisticsWithin(const PlotRange &time, const PlotRange &value) const;

private:
    struct Bucket {
        // Where its kept readings begin in m_readings; one or two of them.
        qsizetype first = 0;
        int kept = 0;
        ReadingStatistics statistics;
        PlotRange times;
    };
    // The kept readings of at most two buckets, in the order they came.
    struct Candidates {
        std::array<PlotReading, 4> readings;
        int count = 0;
        void Append(const PlotReading &reading) { readings[count++] = reading; }
    };
    // Keeps the lowest and the highest of candidates (one when they are one) from `at` on, in
    // the order they came, in place of what was kept there; returns how many.
    int KeepExtremes(const Candidates &candidates, qsizetype at);
    void MergeNeighbours();

    qsizetype m_maxBuckets;
    qsizetype m_bucketSize = 1;
    qsizetype m_count = 0;
    // The buckets' counts are in their statistics, overloads never among them.
    QList<Bucket> m_buckets;
    QList<PlotReading> m_readings;
};
