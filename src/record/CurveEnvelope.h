// A curve of any length drawn with a bounded number of points: consecutive points are gathered
// in buckets and each bucket is drawn by its lowest and its highest point, so that no peak is
// lost. When the buckets are all used, neighbours merge and each bucket takes twice as many
// points: adding a point costs the same at the first and at the last reading of a full list.
#pragma once

#include <QList>
#include <QPointF>

class CurveEnvelope {
public:
    explicit CurveEnvelope(int maxBuckets = 1024);

    void Add(const QPointF &point);
    void Clear();

    int PointCount() const { return m_points; }
    // At most two points a bucket, in the order they were added.
    QList<QPointF> Points() const;

private:
    struct Bucket {
        QPointF low;
        QPointF high;
        int count = 0;
    };
    static Bucket Merged(const Bucket &first, const Bucket &second);

    int m_maxBuckets;
    int m_bucketSize = 1;
    int m_points = 0;
    QList<Bucket> m_buckets;
};
