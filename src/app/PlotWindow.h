// The plot window: the list's readings against wall-clock time, drawn as they arrive, with the
// threshold lines, the marked readings and the statistics of the whole list beside it. Non-modal;
// its own menu saves the picture as PNG or SVG.
#pragma once

#include "CurveEnvelope.h"

#include <QWidget>

#include <functional>
#include <optional>

class ListReadings;
class Prompts;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
struct RecordedReading;

// The thresholds as the main window's boxes give them; none where its box is not checked.
struct PlotThresholds {
    std::optional<double> maximum;
    std::optional<double> minimum;
};

class PlotWindow : public QWidget {
    Q_OBJECT
public:
    PlotWindow(const ListReadings &readings, std::function<PlotThresholds()> thresholds,
               Prompts &prompts, QWidget *parent = nullptr);
    ~PlotWindow() override;

    // Draws the list as it is now; later changes are drawn on the next turn of the event loop,
    // so that many readings at once (a recovered list) are drawn once.
    void Refresh();

    // What is drawn, for tests: the points of each series and the statistics' texts.
    QList<QPointF> CurvePoints() const;
    QList<QPointF> MarkedPoints() const;
    QList<QPointF> MaximumLine() const;
    QList<QPointF> MinimumLine() const;
    QString StatisticText(const QString &name) const;

    void SavePicture(const QString &format);

protected:
    void changeEvent(QEvent *event) override;

private:
    static constexpr int EnvelopeBuckets = 400;

    void CreateChart();
    QWidget *CreateStatistics();
    void Add(const RecordedReading &reading);
    void Restart();
    void RefreshSoon();
    void RefreshStatistics();
    void RefreshAxes(const PlotThresholds &thresholds);

    const ListReadings &m_readings;
    std::function<PlotThresholds()> m_thresholds;
    Prompts &m_prompts;
    // A few hundred buckets: more points than the curve has pixels across would only cost time.
    CurveEnvelope m_curve{EnvelopeBuckets};
    CurveEnvelope m_marked{EnvelopeBuckets};
    bool m_refreshPending = false;
    // The unit of the latest reading that has one: the value axis's and the statistics'.
    QString m_valueUnit;

    QChartView *m_view = nullptr;
    QLineSeries *m_curveSeries = nullptr;
    QScatterSeries *m_markedSeries = nullptr;
    QLineSeries *m_maximumSeries = nullptr;
    QLineSeries *m_minimumSeries = nullptr;
    QDateTimeAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    QList<QLabel *> m_statistics;
};
