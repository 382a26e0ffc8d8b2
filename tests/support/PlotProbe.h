// What a plot window shows, read through its widgets and its chart (the window's own code lives
// in the plot library that the program opens at run time). Suites that include it link
// Qt6::Charts.
#pragma once

#include <QCategoryAxis>
#include <QChartView>
#include <QGraphicsItem>
#include <QLabel>
#include <QLineSeries>
#include <QWidget>

namespace PlotProbe {

inline QChartView *View(const QWidget *window) {
    return window ? window->findChild<QChartView *>() : nullptr;
}

// A series of the chart by its name: "Measurements", "Marked", "Maximum", "Minimum".
inline QXYSeries *Series(const QWidget *window, const QString &name) {
    const QChartView *view = View(window);
    if (!view)
        return nullptr;
    for (QAbstractSeries *series : view->chart()->series()) {
        if (series->name() == name)
            return qobject_cast<QXYSeries *>(series);
    }
    return nullptr;
}

inline QList<QPointF> Points(const QWidget *window, const QString &name) {
    const QXYSeries *series = Series(window, name);
    return series ? series->points() : QList<QPointF>();
}

inline QList<double> Values(const QWidget *window, const QString &name) {
    QList<double> values;
    for (const QPointF &point : Points(window, name))
        values << point.y();
    return values;
}

inline QString Text(const QWidget *window, const QString &label) {
    const QLabel *found = window ? window->findChild<QLabel *>(label) : nullptr;
    return found ? found->text() : QString();
}

// The plot area in the chart view's viewport.
inline QRectF PlotArea(const QWidget *window) {
    const QChartView *view = View(window);
    return view->mapFromScene(view->chart()->mapRectToScene(view->chart()->plotArea()))
        .boundingRect();
}

// An item the window draws on its chart beside the series, by the name in its data.
inline QGraphicsItem *Item(const QWidget *window, const QString &name) {
    const QChartView *view = View(window);
    for (QGraphicsItem *item : view->scene()->items()) {
        if (item->data(0).toString() == name)
            return item;
    }
    return nullptr;
}

inline QCategoryAxis *Axis(const QWidget *window, Qt::Orientation orientation) {
    const QChartView *view = View(window);
    const QList<QAbstractAxis *> axes =
        view ? view->chart()->axes(orientation) : QList<QAbstractAxis *>();
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
}

} // namespace PlotProbe
