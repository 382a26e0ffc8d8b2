/*
 * Uses the same bucket scheme as the kept readings, with only a time span and a count in each
 * bucket. The overall span is kept apart, so it stays exact after merges.
 */
#include "record/KeptTimes.h"

#include <algorithm>

KeptTimes::KeptTimes(qsizetype maxBuckets)
    : m_maxBuckets(std::max<qsizetype>(2, maxBuckets & ~qsizetype(1))) {}

void KeptTimes::Add(double time) {
    ++m_count;
    m_span = m_span ? PlotRange{std::min(m_span->low, time), std::max(m_span->high, time)}
                    : PlotRange{time, time};
    if (!m_buckets.isEmpty() && m_buckets.last().count < m_bucketSize) {
        Bucket &last = m_buckets.last();
        last.times = {std::min(last.times.low, time), std::max(last.times.high, time)};
        ++last.count;
        return;
    }
    // When all buckets are used, pairs merge into half as many, each now full at twice the size.
    if (m_buckets.size() == m_maxBuckets) {
        for (qsizetype i = 0; i < m_maxBuckets / 2; ++i) {
            const Bucket &first = m_buckets.at(2 * i);
            const Bucket &second = m_buckets.at(2 * i + 1);
            m_buckets[i] = {{std::min(first.times.low, second.times.low),
                             std::max(first.times.high, second.times.high)},
                            first.count + second.count};
        }
        m_buckets.resize(m_maxBuckets / 2);
        m_bucketSize *= 2;
    }
    m_buckets.append({{time, time}, 1});
}

std::optional<PlotRange> KeptTimes::Span() const {
    return m_span;
}

qsizetype KeptTimes::CountWithin(const PlotRange &time) const {
    qsizetype count = 0;
    for (const Bucket &bucket : m_buckets) {
        const bool earliest = time.Contains(bucket.times.low);
        const bool latest = time.Contains(bucket.times.high);
        // Example: a bucket of eight times from 10 to 80, against the range 50 to 100, counts one,
        // for its latest time. A single time outside the range counts none.
        if (earliest && latest)
            count += bucket.count;
        else if (bucket.count > 1)
            count += int(earliest) + int(latest);
    }
    return count;
}
