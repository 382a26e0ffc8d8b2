/*
 * Keeps a chart window in step with a list of readings. Each added reading goes into the curve
 * envelopes at once, but redrawing is put off so that one queued Refresh runs per event-loop turn.
 * A cleared list rebuilds both envelopes from what the list holds. Refresh copies the envelopes
 * into the series and asks the thresholds callback for the current levels. It then moves an axis
 * only when its shown range no longer fits, draws the threshold lines across the whole time axis
 * and rewrites the statistics labels, which tests read by their object names.
 */
#include "PlotWindow.h"

#include "ChartPalette.h"
#include "ListReadings.h"
#include "NumberText.h"
#include "Prompts.h"
#include "WindowKeys.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString PlotTitle = QStringLiteral("Plot of the measurements");

// Statistics rows: object name of the value label, caption.
const QList<QPair<QString, QString>> StatisticRows = {
    {QStringLiteral("count"), QStringLiteral("Count")},
    {QStringLiteral("minimum"), QStringLiteral("Minimum")},
    {QStringLiteral("maximum"), QStringLiteral("Maximum")},
    {QStringLiteral("mean"), QStringLiteral("Mean")},
    {QStringLiteral("deviation"), QStringLiteral("Standard deviation")},
    {QStringLiteral("above"), QStringLiteral("At or above the maximum (+)")},
    {QStringLiteral("below"), QStringLiteral("At or below the minimum (-)")},
    {QStringLiteral("overloads"), QStringLiteral("Overloads")},
};

// An axis that shows [shownLow, shownHigh] stays as it is for [low, high] when it holds it and is
// at most `slack` times as wide: an axis that keeps still needs no new labels, and a new reading
// then costs only its curve.
bool AxisKeeps(double shownLow, double shownHigh, double low, double high, double slack) {
    // For example, with slack 1.5 an axis over 0..110 keeps still for data over 0..100, since 110
    // <= 150; after a clear, data over 0..10 allow at most 15 and so reset it.
    return shownLow <= low && high <= shownHigh && shownHigh - shownLow <= slack * (high - low);
}

// X values are milliseconds since the epoch, the unit QDateTimeAxis reads its points in, so the
// axis labels them as clock times.
qreal TimeOf(const RecordedReading &reading) {
    return qreal(reading.time.toMSecsSinceEpoch());
}

} // namespace

PlotWindow::PlotWindow(const ListReadings &readings, std::function<PlotThresholds()> thresholds,
                       Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_readings(readings)
    , m_thresholds(std::move(thresholds))
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("PlotWindow"));
    setWindowTitle(PlotTitle);
    resize(900, 520);

    auto *menuBar = new QMenuBar(this);
    QMenu *picture = menuBar->addMenu(QStringLiteral("&Picture"));
    QAction *png = picture->addAction(QStringLiteral("Save as &PNG…"), this,
                                      [this] { SavePicture(QStringLiteral("png")); });
    png->setObjectName(QStringLiteral("SavePngAction"));
    QAction *svg = picture->addAction(QStringLiteral("Save as &SVG…"), this,
                                      [this] { SavePicture(QStringLiteral("svg")); });
    svg->setObjectName(QStringLiteral("SaveSvgAction"));

    CreateChart();
    auto *layout = new QHBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(CreateStatistics());

    // Each reading enters the envelopes on arrival but is drawn later, so a burst of readings
    // costs a single Refresh.
    connect(&readings, &ListReadings::ReadingAdded, this, [this](const RecordedReading &reading) {
        Add(reading);
        RefreshSoon();
    });
    // A cleared list leaves nothing to remove point by point, so both envelopes are rebuilt from
    // what the list now holds.
    connect(&readings, &ListReadings::Cleared, this, [this] {
        Restart();
        RefreshSoon();
    });
    // The window is built from the list as it already is and drawn at once, not queued, so it
    // opens already filled.
    Restart();
    Refresh();
    CloseWithKeys(*this);
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::CreateChart() {
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_curveSeries = new QLineSeries(chart);
    m_curveSeries->setName(QStringLiteral("Measurements"));
    // A thin pen is drawn straight away; a wider one is stroked point by point.
    QPen curvePen(QColor(32, 96, 192), 1);
    // A cosmetic pen stays one device pixel wide whatever scaling the chart applies.
    curvePen.setCosmetic(true);
    m_curveSeries->setPen(curvePen);
    m_markedSeries = new QScatterSeries(chart);
    m_markedSeries->setName(QStringLiteral("Marked"));
    m_markedSeries->setColor(QColor(255, 0, 0));
    m_markedSeries->setMarkerSize(9);
    m_maximumSeries = new QLineSeries(chart);
    m_maximumSeries->setName(QStringLiteral("Maximum"));
    m_maximumSeries->setPen(QPen(QColor(192, 0, 0), 1, Qt::DashLine));
    m_minimumSeries = new QLineSeries(chart);
    m_minimumSeries->setName(QStringLiteral("Minimum"));
    m_minimumSeries->setPen(QPen(QColor(0, 0, 192), 1, Qt::DashLine));

    m_timeAxis = new QDateTimeAxis(chart);
    m_timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    m_timeAxis->setTitleText(QStringLiteral("Time"));
    m_valueAxis = new QValueAxis(chart);
    chart->addAxis(m_timeAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // Each series is attached to both axes, so its x values are read as times and its y values on
    // the shared value scale.
    for (QXYSeries *series :
         {static_cast<QXYSeries *>(m_curveSeries), static_cast<QXYSeries *>(m_maximumSeries),
          static_cast<QXYSeries *>(m_minimumSeries), static_cast<QXYSeries *>(m_markedSeries)}) {
        chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
    }
    ApplyPalette(*chart, palette());
    m_view = new QChartView(chart, this);
}

QWidget *PlotWindow::CreateStatistics() {
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    // Each label is named after its row so that StatisticText can find it, and it is kept in
    // m_statistics in row order.
    for (const auto &[name, caption] : StatisticRows) {
        auto *value = new QLabel(panel);
        value->setObjectName(name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for the longest value a reading can give, so that the texts are never cut.
        value->setMinimumWidth(
            value->fontMetrics().horizontalAdvance(QStringLiteral("-0.000000000000001 Ohm")));
        form->addRow(caption, value);
        m_statistics << value;
    }
    return panel;
}

// A reading without a value is left out of the plot. A marked reading goes on the curve and also
// into the marked envelope, at the same point.
void PlotWindow::Add(const RecordedReading &reading) {
    if (!reading.value)
        return;
    const QPointF point(TimeOf(reading), *reading.value);
    m_curve.Add(point);
    if (!reading.mark.isEmpty())
        m_marked.Add(point);
}

// Empties both envelopes and feeds them every reading of the list again, in list order.
void PlotWindow::Restart() {
    m_curve.Clear();
    m_marked.Clear();
    for (const RecordedReading &reading : m_readings.Readings())
        Add(reading);
}

// The pending flag allows only one queued Refresh at a time. Refresh clears the flag first, so a
// change that comes after it queues a new one.
void PlotWindow::RefreshSoon() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timeout runs on the next turn of the event loop, once the signals now being handled
    // are done.
    QTimer::singleShot(0, this, &PlotWindow::Refresh);
}

void PlotWindow::Refresh() {
    m_refreshPending = false;
    m_curveSeries->replace(m_curve.Points());
    m_markedSeries->replace(m_marked.Points());
    // The thresholds are read fresh on every refresh, as the main window's boxes give them at that
    // moment.
    const PlotThresholds thresholds = m_thresholds();
    // The axes come first, because the threshold lines run from the time axis's new left end to
    // its new right end.
    RefreshAxes(thresholds);
    const qreal left = m_timeAxis->min().toMSecsSinceEpoch();
    const qreal right = m_timeAxis->max().toMSecsSinceEpoch();
    // A set level becomes a two-point horizontal line across the time axis; an unset level empties
    // its series, so no line is drawn.
    const auto line = [&](QLineSeries *series, const std::optional<double> &level) {
        if (level)
            series->replace({QPointF(left, *level), QPointF(right, *level)});
        else
            series->clear();
    };
    line(m_maximumSeries, thresholds.maximum);
    line(m_minimumSeries, thresholds.minimum);
    RefreshStatistics();
}

void PlotWindow::RefreshAxes(const PlotThresholds &thresholds) {
    const QList<RecordedReading> &readings = m_readings.Readings();
    const ReadingStatistics &statistics = m_readings.Statistics();
    // With no readings, both ends start at the current time, and the widening below turns that
    // into a minute around now.
    QDateTime first = QDateTime::currentDateTime();
    QDateTime last = first;
    if (!readings.isEmpty()) {
        first = readings.first().time;
        last = readings.last().time;
    }
    // A single instant still gets a minute of axis around it.
    if (first.msecsTo(last) < 1000) {
        first = first.addSecs(-30);
        last = last.addSecs(30);
    }
    // The axis gets a tenth of the span as room on the right. For example, data over 10:00:00 to
    // 10:01:40 (100 s) give an axis up to 10:01:50, which new readings can fill for 10 s before
    // the axis moves.
    const qint64 span = first.msecsTo(last);
    // The time axis is reset only when the data leave it, or when it is more than one and a half
    // times as wide as the data, as after a cleared list.
    if (!AxisKeeps(m_timeAxis->min().toMSecsSinceEpoch(), m_timeAxis->max().toMSecsSinceEpoch(),
                   first.toMSecsSinceEpoch(), last.toMSecsSinceEpoch(), 1.5))
        m_timeAxis->setRange(first, last.addMSecs(span / 10));

    // The value range spans the readings' extremes and every set threshold, so a threshold line
    // never falls outside the value axis.
    QList<double> levels;
    if (statistics.Count() > 0)
        levels << statistics.Minimum() << statistics.Maximum();
    for (const std::optional<double> &level : {thresholds.maximum, thresholds.minimum}) {
        if (level)
            levels << *level;
    }
    double low = levels.isEmpty() ? 0.0 : *std::min_element(levels.begin(), levels.end());
    double high = levels.isEmpty() ? 1.0 : *std::max_element(levels.begin(), levels.end());
    // For example, readings from 2 to 4 give a margin of 0.1 and a wanted range of 1.9..4.1.
    // Readings all at 5.0 give 0.05 (1%), and readings all at 0 give 1e-9, so the range is never
    // empty; with nothing at all the range is -0.05..1.05.
    const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.01, 1e-9);
    // With slack 4, the value axis stays as it is until the data shrink below a quarter of its
    // width; applyNiceNumbers then adjusts the new ends to tick-friendly values.
    if (!AxisKeeps(m_valueAxis->min(), m_valueAxis->max(), low - margin, high + margin, 4)) {
        m_valueAxis->setRange(low - margin, high + margin);
        m_valueAxis->applyNiceNumbers();
    }

    // Walks back from the newest reading and stops at the first one that has a unit; if no reading
    // has a unit, the unit stays empty and the title is plain.
    m_valueUnit.clear();
    for (auto reading = readings.crbegin(); reading != readings.crend() && m_valueUnit.isEmpty();
         ++reading)
        m_valueUnit = reading->unit;
    const QString title = m_valueUnit.isEmpty()
                              ? QStringLiteral("Value")
                              : QStringLiteral("Value (") + m_valueUnit + QLatin1Char(')');
    // The title is set only when it differs, so a steady unit leaves the axis untouched.
    if (m_valueAxis->titleText() != title)
        m_valueAxis->setTitleText(title);
}

void PlotWindow::RefreshStatistics() {
    const ReadingStatistics &statistics = m_readings.Statistics();
    // The unit follows each value after one space, or nothing follows when no reading had a unit.
    const QString unit = m_valueUnit.isEmpty() ? QString() : QLatin1Char(' ') + m_valueUnit;
    // With an empty list, the four value rows are left blank instead of showing whatever the
    // statistics return for no readings.
    const bool any = statistics.Count() > 0;
    // Extremes are readings and keep their digits; mean and deviation get six, more than the
    // instrument's display has.
    const auto reading = [&](double value) {
        return any ? GeneralNumberFormat(value) + unit : QString();
    };
    const auto derived = [&](double value) {
        return any ? QLocale().toString(value, 'g', 6) + unit : QString();
    };
    const QStringList texts = {QString::number(statistics.Count()),
                               reading(statistics.Minimum()),
                               reading(statistics.Maximum()),
                               derived(statistics.Mean()),
                               derived(statistics.StandardDeviation()),
                               QString::number(statistics.AboveMaximum()),
                               QString::number(statistics.BelowMinimum()),
                               QString::number(statistics.Overloads())};
    // Labels and texts are paired by index, so the texts must stay in the order of StatisticRows.
    for (int i = 0; i < m_statistics.size(); ++i)
        m_statistics.at(i)->setText(texts.at(i));
}

// These return what each series held at the last Refresh, not changes that are still queued.
QList<QPointF> PlotWindow::CurvePoints() const {
    return m_curveSeries->points();
}

QList<QPointF> PlotWindow::MarkedPoints() const {
    return m_markedSeries->points();
}

QList<QPointF> PlotWindow::MaximumLine() const {
    return m_maximumSeries->points();
}

QList<QPointF> PlotWindow::MinimumLine() const {
    return m_minimumSeries->points();
}

// Looks the label up by the object name given in CreateStatistics; an unknown name gives an empty
// string.
QString PlotWindow::StatisticText(const QString &name) const {
    const QLabel *label = findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Any format but "svg" is written as PNG data, though the suggested name and the appended
// extension use the format string as given.
void PlotWindow::SavePicture(const QString &format) {
    const bool svg = format == QLatin1String("svg");
    QString path = m_prompts.SaveFileName(
        QStringLiteral("Save the picture"), QStringLiteral("measurements.") + format,
        svg ? QStringLiteral("SVG drawing (*.svg)") : QStringLiteral("PNG image (*.png)"));
    // An empty name writes nothing and reports nothing.
    if (path.isEmpty())
        return;
    // For example, "plot" becomes "plot.png", while "Plot.PNG" is kept as it is.
    if (!path.endsWith(QLatin1Char('.') + format, Qt::CaseInsensitive))
        path += QLatin1Char('.') + format;
    bool saved = false;
    if (svg) {
        QSvgGenerator generator;
        generator.setFileName(path);
        // The SVG has the view's size and a view box of the same rectangle, so one drawing unit is
        // one screen pixel.
        generator.setSize(m_view->size());
        generator.setViewBox(m_view->rect());
        generator.setTitle(PlotTitle);
        QPainter painter;
        // The picture counts as saved only when the painter both starts on the file and finishes
        // it; a failed start skips the rendering.
        saved = painter.begin(&generator);
        if (saved) {
            m_view->render(&painter);
            saved = painter.end();
        }
    } else {
        // grab renders the chart view as it is on screen into a pixmap, which is then written as
        // PNG.
        saved = m_view->grab().save(path, "PNG");
    }
    // Either failure ends in the same box, which names the path that was tried.
    if (!saved)
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                             QStringLiteral("Saving the picture"),
                             QStringLiteral("Can't write the file : ") + path);
}

void PlotWindow::changeEvent(QEvent *event) {
    // The thresholds may have changed on the main window meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshSoon();
    // The base class still handles every change event, including those that trigger no refresh.
    QWidget::changeEvent(event);
}
