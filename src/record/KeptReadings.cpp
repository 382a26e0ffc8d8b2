/*
 * Each bucket holds the statistics and time span of its readings, while m_readings holds each
 * bucket's one or two kept extremes, contiguous and in bucket order. Add folds a reading into the
 * last bucket until it holds m_bucketSize readings; otherwise it opens a new bucket, first merging
 * neighbours when all buckets are used. KeepExtremes rewrites the tail of m_readings, so it is
 * only given the last bucket or a bucket being rebuilt.
 */
#include "record/KeptReadings.h"

#include <algorithm>

KeptReadings::KeptReadings(qsizetype maxBuckets)
    : m_maxBuckets(std::max<qsizetype>(2, maxBuckets & ~qsizetype(1))) {}

void KeptReadings::Add(const PlotReading &reading) {
    ++m_count;
    if (!m_buckets.isEmpty() && m_buckets.last().statistics.Count() < m_bucketSize) {
        Bucket &last = m_buckets.last();
        last.statistics.Add(reading.value, reading.mark);
        last.times = {std::min(last.times.low, reading.time),
                      std::max(last.times.high, reading.time)};
        // The last bucket's kept readings plus the new one, at most three, compete again for
        // lowest and highest.
        Candidates candidates;
        for (qsizetype i = last.first; i < last.first + last.kept; ++i)
            candidates.Append(m_readings.at(i));
        candidates.Append(reading);
        last.kept = KeepExtremes(candidates, last.first);
        return;
    }
    // After merging every bucket is full, so the new reading opens a bucket of its own.
    if (m_buckets.size() == m_maxBuckets)
        MergeNeighbours();
    Bucket bucket;
    bucket.first = m_readings.size();
    bucket.kept = 1;
    bucket.statistics.Add(reading.value, reading.mark);
    bucket.times = {reading.time, reading.time};
    m_buckets << bucket;
    m_readings << reading;
}

int KeptReadings::KeepExtremes(const Candidates &candidates, qsizetype at) {
    int low = 0;
    int high = 0;
    // Strict comparisons keep the earliest of equal lowest or highest values. When all values are
    // equal, both indices stay 0 and one reading is kept.
    for (int i = 1; i < candidates.count; ++i) {
        if (candidates.readings[i].value < candidates.readings[low].value)
            low = i;
        if (candidates.readings[i].value > candidates.readings[high].value)
            high = i;
    }
    // Truncates everything from `at` on, so the caller must pass the start of the last kept block.
    m_readings.resize(at);
    // The earlier of the two comes first, so kept readings stay in arrival order.
    m_readings << candidates.readings[std::min(low, high)];
    if (low == high)
        return 1;
    m_readings << candidates.readings[std::max(low, high)];
    return 2;
}

void KeptReadings::MergeNeighbours() {
    // Copied because m_readings is rebuilt from the start while the old blocks are still read.
    // Example with four buckets: merging gives two buckets of two, each keeping up to two of its
    // four candidates.
    const QList<PlotReading> before = m_readings;
    m_readings.clear();
    for (qsizetype i = 0; i < m_buckets.size() / 2; ++i) {
        const Bucket &first = m_buckets.at(2 * i);
        const Bucket &second = m_buckets.at(2 * i + 1);
        Bucket merged = first;
        merged.statistics.Merge(second.statistics);
        merged.times = {std::min(first.times.low, second.times.low),
                        std::max(first.times.high, second.times.high)};
        // Each merged bucket starts at the current end of m_readings, so KeepExtremes truncates
        // nothing.
        merged.first = m_readings.size();
        Candidates candidates;
        for (const Bucket *bucket : {&first, &second}) {
            for (qsizetype k = bucket->first; k < bucket->first + bucket->kept; ++k)
                candidates.Append(before.at(k));
        }
        merged.kept = KeepExtremes(candidates, merged.first);
        m_buckets[i] = merged;
    }
    m_buckets.resize(m_buckets.size() / 2);
    m_bucketSize *= 2;
}

ReadingStatistics KeptReadings::StatisticsWithin(const PlotRange &time,
                                                 const PlotRange &value) const {
    ReadingStatistics statistics;
    for (const Bucket &bucket : m_buckets) {
        const ReadingStatistics &all = bucket.statistics;
        // A thinned bucket lying wholly inside both ranges counts with all its readings. Unthinned
        // buckets hold one reading each, so the per-reading loop below is exact.
        if (Thinned() && time.Contains(bucket.times.low) && time.Contains(bucket.times.high) &&
            value.Contains(all.Minimum()) && value.Contains(all.Maximum())) {
            statistics.Merge(all);
            continue;
        }
        for (qsizetype i = bucket.first; i < bucket.first + bucket.kept; ++i) {
            const PlotReading &reading = m_readings.at(i);
            if (time.Contains(reading.time) && value.Contains(reading.value))
                statistics.Add(reading.value, reading.mark);
        }
    }
    return statistics;
}
