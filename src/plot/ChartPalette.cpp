/*
 * Recolours a chart from a widget palette. The background takes the palette's base colour; titles,
 * legend and axis labels take its text colour; axis lines and grids blend the two with Between.
 * Series lines keep their hue, moved through GraphicAgainst to a contrast with the background.
 */
#include "plot/ChartPalette.h"

#include "common/ReadableColours.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QPalette>
#include <QXYSeries>

void ApplyPalette(QChart &chart, const QPalette &palette) {
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    chart.setBackgroundBrush(background);
    chart.setPlotAreaBackgroundVisible(false);
    chart.setTitleBrush(text);
    chart.legend()->setLabelColor(text);
    const QList<QAbstractAxis *> axes = chart.axes();
    for (QAbstractAxis *axis : axes) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        // The axis line, grid and minor grid use falling weights of 0.5, 0.15 and 0.08, so the
        // three are told apart under a light or a dark theme alike.
        axis->setLinePenColor(Between(background, text, 0.5));
        axis->setGridLineColor(Between(background, text, 0.15));
        axis->setMinorGridLineColor(Between(background, text, 0.08));
    }
    // Lines and dots keep their hue, brightened or darkened as far as the background needs for
    // a graphic's contrast.
    const QList<QAbstractSeries *> series = chart.series();
    for (QAbstractSeries *one : series) {
        auto *line = qobject_cast<QXYSeries *>(one);
        // A series whose colour is fully transparent, such as a ring drawn by its border alone, is
        // left as it is.
        if (line && line->color().alpha() > 0)
            line->setColor(GraphicAgainst(background, line->color()));
    }
}
