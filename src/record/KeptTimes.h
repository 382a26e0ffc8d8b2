// Times of readings that have no value (overloads), as a plot keeps them, in bounded memory:
// every time while there are at most MaxBuckets; beyond that, neighbours gathered in buckets of
// 2, 4, 8... times, each kept by its earliest and latest time and its count.
#pragma once

#include "record/PlotRange.h"

#include <QList>

#include <optional>

class KeptTimes {
public:
    static constexpr qsizetype MaxBuckets = 1 << 16;

    explicit KeptTimes(qsizetype maxBuckets = MaxBuckets);

    void Add(double time);

    qsizetype Count() const { return m_count; }
    // The earliest and the latest time; none while there is none.
    std::optional<PlotRange> Span() const;
    // How many lie within time: exact while every time is kept; beyond that, a bucket across an
    // edge of the range counts by its earliest and its latest time.
    qsizetype CountWithin(const PlotRange &time) const;

private:
    struct Bucket {
        PlotRange times;
        qsizetype count = 0;
    };

    qsizetype m_maxBuckets;
    qsizetype m_bucketSize = 1;
    qsizetype m_count = 0;
    std::optional<PlotRange> m_span;
    QList<Bucket> m_buckets;
};
