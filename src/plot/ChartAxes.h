// The chart's two axes, labelled at round times and 1-2-5 values with SI prefixes. Qt Charts'
// own value and date axes space their ticks evenly from the range's ends, so each axis is a
// category axis whose boundaries are the ticks.
#pragma once

#include "record/PlotRange.h"

#include <QList>
#include <QSizeF>
#include <QString>

class QCategoryAxis;
class QChart;

class ChartAxes {
public:
    // Creates both axes on the chart.
    explicit ChartAxes(QChart &chart);

    QCategoryAxis *TimeAxis() const { return m_time; }
    QCategoryAxis *ValueAxis() const { return m_value; }

    // Shows the ranges, with as many ticks as the plot area has room for.
    void Show(const PlotRange &time, const PlotRange &value, const QString &baseUnit);

private:
    static void SetTicks(QCategoryAxis &axis, const PlotRange &range, const QList<AxisTick> &ticks);

    QChart &m_chart;
    QCategoryAxis *m_time = nullptr;
    QCategoryAxis *m_value = nullptr;
    // What the axes show now: while the readings fit the view, a new one changes none of it.
    struct Shown {
        PlotRange time;
        PlotRange value;
        QString unit;
        QSizeF area;
        bool operator==(const Shown &) const = default;
    };
    Shown m_shown;
};
