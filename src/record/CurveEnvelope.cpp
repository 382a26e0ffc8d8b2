/*
 * Gathers points in buckets of m_bucketSize and tracks each bucket's lowest and highest point.
 * When all m_maxBuckets are full, neighbouring pairs merge and the bucket size doubles. Points
 * returns each bucket's extremes in x order.
 */
#include "record/CurveEnvelope.h"

CurveEnvelope::CurveEnvelope(int maxBuckets)
    : m_maxBuckets(qMax(2, maxBuckets & ~1)) {
    m_buckets.reserve(m_maxBuckets);
}

void CurveEnvelope::Add(const QPointF &point) {
    ++m_points;
    if (!m_buckets.isEmpty() && m_buckets.last().count < m_bucketSize) {
        Bucket &last = m_buckets.last();
        if (point.y() < last.low.y())
            last.low = point;
        if (point.y() > last.high.y())
            last.high = point;
        ++last.count;
        return;
    }
    // Example with four buckets of one point each: the fifth point merges them into two buckets of
    // two, sets the bucket size to two, and opens a third bucket.
    if (m_buckets.size() == m_maxBuckets) {
        for (int i = 0; i < m_maxBuckets / 2; ++i)
            m_buckets[i] = Merged(m_buckets.at(2 * i), m_buckets.at(2 * i + 1));
        m_buckets.resize(m_maxBuckets / 2);
        m_bucketSize *= 2;
    }
    m_buckets.append({point, point, 1});
}

void CurveEnvelope::Clear() {
    m_buckets.clear();
    m_bucketSize = 1;
    m_points = 0;
}

QList<QPointF> CurveEnvelope::Points() const {
    QList<QPointF> points;
    points.reserve(2 * m_buckets.size());
    for (const Bucket &bucket : m_buckets) {
        // Low and high are emitted in x order. A bucket with one point, or with equal extremes,
        // gives a single point.
        const bool lowFirst = bucket.low.x() <= bucket.high.x();
        points << (lowFirst ? bucket.low : bucket.high);
        if (bucket.count > 1 && bucket.low != bucket.high)
            points << (lowFirst ? bucket.high : bucket.low);
    }
    return points;
}

CurveEnvelope::Bucket CurveEnvelope::Merged(const Bucket &first, const Bucket &second) {
    Bucket merged = first;
    // On equal y, the first bucket's point stays.
    if (second.low.y() < merged.low.y())
        merged.low = second.low;
    if (second.high.y() > merged.high.y())
        merged.high = second.high;
    merged.count += second.count;
    return merged;
}
