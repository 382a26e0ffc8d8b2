// A plot window: readings against the time of day, as they arrive, with the threshold lines,
// the marked readings in red, markers while few enough readings are in view, the statistics of
// the readings in view beside it and a readout of the reading under the pointer or under the
// keyboard's cursor, which a screen reader speaks. The view is zoomed and panned with the mouse
// and the keyboard (PlotChartView); a recording whose unit changed is shown one unit at a time.
// Non-modal; its menus open recordings, zoom and save the picture.
#pragma once

#include "plot/PlotPlugin.h"
#include "record/PlotCursor.h"
#include "record/PlotData.h"
#include "record/PlotView.h"

#include <QWidget>

#include <memory>

class ChartAxes;
class PlotChartView;
class QChart;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QScatterSeries;
class StatisticsPanel;
class UnitChoice;

class PlotWindow : public QWidget, public ListPlot {
    Q_OBJECT
public:
    // thresholds: read at each refresh, as the main window's boxes stand then.
    PlotWindow(std::function<PlotThresholds()> thresholds, Prompts &prompts, QWidget *owner);
    ~PlotWindow() override;

    QWidget *Window() override { return this; }
    // Readings are drawn on the next turn of the event loop, so that many at once (a recovered
    // list, a recording) are drawn once.
    void Add(const RecordedReading &reading) override;
    void Clear() override;
    void AddReadings(const QList<RecordedReading> &readings);
    // A recording's window tells how many damaged lines it skipped.
    void ShowSkippedLines(int count);

    // Draws the readings as they are now.
    void Refresh();

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CreateMenus();
    void CreateChart();
    void RefreshSoon();
    // Draws the view as it stands: after a zoom or a pan, nothing but the drawing changes.
    void Redraw();
    const UnitSeries &Shown() const;
    void ShowReadout(double time);
    void HideReadout();
    void MoveCursor(CursorStep step);
    // The cursor's line and ring, where its reading is in view.
    void DrawCursor();
    QString ReadoutOf(const PlotReading &reading) const;

    std::function<PlotThresholds()> m_thresholds;
    Prompts &m_prompts;
    PlotData m_data;
    PlotView m_view;
    PlotCursor m_cursor;
    PlotThresholds m_shownThresholds;
    // The unit the user chose; empty while the plot shows the latest reading's unit.
    QString m_chosenUnit;
    QString m_unit;
    bool m_refreshPending = false;
    bool m_placed = false;

    QChart *m_chart = nullptr;
    PlotChartView *m_chartView = nullptr;
    std::unique_ptr<ChartAxes> m_axes;
    QLineSeries *m_curveSeries = nullptr;
    QLineSeries *m_markedSeries = nullptr;
    QLineSeries *m_maximumSeries = nullptr;
    QLineSeries *m_minimumSeries = nullptr;
    QScatterSeries *m_pointerSeries = nullptr;
    QGraphicsLineItem *m_cursorLine = nullptr;
    QGraphicsEllipseItem *m_cursorRing = nullptr;
    StatisticsPanel *m_statistics = nullptr;
    UnitChoice *m_unitChoice = nullptr;
    QLabel *m_readout = nullptr;
};
