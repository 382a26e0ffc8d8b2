/*
 * Builds the points a plot draws for one unit. CurveInView scans all readings once to count those
 * in view and find the nearest drawn readings outside it. It then lists each reading in view, or
 * above MarkerLimit reduces them per pixel column through ColumnExtremes. WholeCurve lists every
 * reading, or takes the envelope the series keeps. markedOnly limits both to marked readings.
 */
#include "record/ViewCurve.h"

#include <algorithm>
#include <cmath>

namespace {

bool Drawn(const PlotReading &reading, bool markedOnly) {
    return !markedOnly || reading.mark;
}

QPointF PointOf(const PlotReading &reading) {
    return {reading.time, reading.value};
}

// Each column drawn by its lowest and highest reading, in the order of their times.
QList<QPointF> ColumnExtremes(const QList<PlotReading> &readings, const PlotRange &time,
                              int columns, bool markedOnly) {
    struct Column {
        const PlotReading *low = nullptr;
        const PlotReading *high = nullptr;
    };
    // There is at least one column even when columns is zero or negative; perColumn maps a time to
    // its column: 800 columns over 8000 ms put a reading 4012 ms in into column 401.
    QList<Column> extremes(std::max(1, columns));
    const double perColumn = extremes.size() / time.Span();
    for (const PlotReading &reading : readings) {
        if (!Drawn(reading, markedOnly) || !time.Contains(reading.time))
            continue;
        // A reading at exactly time.high would index one past the end and is clamped into the last
        // column.
        const qsizetype index = std::min<qsizetype>(
            extremes.size() - 1, qsizetype((reading.time - time.low) * perColumn));
        Column &column = extremes[index];
        if (!column.low || reading.value < column.low->value)
            column.low = &reading;
        if (!column.high || reading.value > column.high->value)
            column.high = &reading;
    }
    QList<QPointF> points;
    for (const Column &column : std::as_const(extremes)) {
        if (!column.low)
            continue;
        // The two extremes go out in time order, so the line never runs backwards within a column;
        // a column holding one reading gives one point.
        const bool lowFirst = column.low->time <= column.high->time;
        points << PointOf(lowFirst ? *column.low : *column.high);
        if (column.low != column.high)
            points << PointOf(lowFirst ? *column.high : *column.low);
    }
    return points;
}

} // namespace

ViewCurve CurveInView(const UnitSeries &series, const PlotRange &time, int columns,
                      bool markedOnly) {
    const QList<PlotReading> &readings = series.readings.Readings();
    // The latest reading before the view and the earliest after it.
    const PlotReading *before = nullptr;
    const PlotReading *after = nullptr;
    qsizetype inView = 0;
    // before keeps the latest time below the view, a tie going to the later reading in the list;
    // after keeps the earliest time above it, a tie going to the first.
    for (const PlotReading &reading : readings) {
        if (!Drawn(reading, markedOnly))
            continue;
        if (time.Contains(reading.time))
            ++inView;
        else if (reading.time < time.low && (!before || reading.time >= before->time))
            before = &reading;
        else if (reading.time > time.high && (!after || reading.time < after->time))
            after = &reading;
    }
    ViewCurve curve;
    // inView counts only drawn readings, so a marked-only curve can show markers where the full
    // one would not.
    curve.markers = inView <= MarkerLimit;
    // With markedOnly the readings just outside are never added, so the marked curve stops at the
    // marked readings in view.
    if (!markedOnly && before)
        curve.points << PointOf(*before);
    if (!curve.markers) {
        curve.points << ColumnExtremes(readings, time, columns, markedOnly);
    } else if (inView > 0) {
        for (const PlotReading &reading : readings) {
            if (Drawn(reading, markedOnly) && time.Contains(reading.time))
                curve.points << PointOf(reading);
        }
    }
    if (!markedOnly && after)
        curve.points << PointOf(*after);
    return curve;
}

ViewCurve WholeCurve(const UnitSeries &series, bool markedOnly) {
    const CurveEnvelope &envelope = markedOnly ? series.marked : series.curve;
    ViewCurve curve;
    // The marker choice counts all readings, marked or not, unlike CurveInView, which counts only
    // the drawn ones.
    curve.markers = series.readings.Count() <= MarkerLimit;
    if (!curve.markers) {
        curve.points = envelope.Points();
        return curve;
    }
    for (const PlotReading &reading : series.readings.Readings()) {
        if (Drawn(reading, markedOnly))
            curve.points << PointOf(reading);
    }
    return curve;
}
