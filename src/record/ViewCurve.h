// The points that draw a unit's readings in the time span in view: every reading, with its
// marker, while at most MarkerLimit are in view; beyond that the lowest and the highest reading
// of each pixel column, so that no peak is lost and the cost stays that of the screen.
#pragma once

#include "record/PlotData.h"

#include <QPointF>

struct ViewCurve {
    QList<QPointF> points;
    // Each point is a reading and is drawn with its marker.
    bool markers = false;
};

// About a thousand markers still read as single readings, and cost a few milliseconds to draw.
constexpr int MarkerLimit = 1000;

// The curve between time.low and time.high, `columns` pixel columns wide. The readings just
// outside either edge are included, so that the line runs on to the edge. markedOnly: only
// the readings marked against a threshold.
ViewCurve CurveInView(const UnitSeries &series, const PlotRange &time, int columns,
                      bool markedOnly);

// The curve of all the unit's readings, from what follows them as they arrive: each new
// reading costs the same however many came before it.
ViewCurve WholeCurve(const UnitSeries &series, bool markedOnly);
