#include "plot/PlotWindow.h"

#include "common/WindowRole.h"
#include "plot/ChartAxes.h"
#include "plot/ChartPalette.h"
#include "plot/PlotChartView.h"
#include "plot/PlotPicture.h"
#include "plot/RecordingWindow.h"
#include "plot/StatisticsPanel.h"
#include "plot/UnitChoice.h"
#include "plot/WindowGeometry.h"
#include "record/PlotName.h"
#include "record/Readout.h"
#include "record/ViewCurve.h"
#include "record/ViewStatistics.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QGraphicsEllipseItem>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QScatterSeries>
#include <QTimer>

#include <algorithm>

namespace {

const QString PlotTitle = QStringLiteral("Plot of the measurements");
const QString Hint = QStringLiteral(
    "Wheel or +/-: zoom the time (with Ctrl: the values)   Drag: pan   Shift+drag or right drag: "
    "zoom into a rectangle   Double click or Ctrl+0: all   Left, Right, Home, End: cursor");

// The line under the chart keeps the hint's height whatever it shows, so that the chart does not
// jump as the pointer comes and goes.
class ReadoutLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        const int room = std::max(1, width - margins.left() - margins.right());
        const int hint =
            fontMetrics()
                .boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, Hint)
                .height() +
            margins.top() + margins.bottom();
        return std::max(QLabel::heightForWidth(width), hint);
    }
};

QLineSeries *NewLine(QChart &chart, const QString &name, const QPen &pen) {
    auto *series = new QLineSeries(&chart);
    series->setName(name);
    series->setObjectName(name);
    series->setPen(pen);
    chart.addSeries(series);
    return series;
}

PlotRange Extent(const QList<double> &levels) {
    return {*std::min_element(levels.begin(), levels.end()),
            *std::max_element(levels.begin(), levels.end())};
}

} // namespace

PlotWindow::PlotWindow(std::function<PlotThresholds()> thresholds, Prompts &prompts, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_thresholds(std::move(thresholds))
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("PlotWindow"));
    setWindowTitle(PlotTitle);
    ExposePlainWindowsAsWindows();
    resize(900, 520);

    CreateChart();
    m_statistics = new StatisticsPanel(this);
    m_readout = new ReadoutLabel(Hint, this);
    m_readout->setObjectName(QStringLiteral("Readout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The hint breaks into lines rather than widen a narrow window.
    m_readout->setWordWrap(true);

    auto *plotColumn = new QVBoxLayout;
    m_unitChoice = new UnitChoice(this);
    plotColumn->addWidget(m_unitChoice);
    plotColumn->addWidget(m_chartView, 1);
    plotColumn->addWidget(m_readout);
    auto *layout = new QHBoxLayout(this);
    layout->setMenuBar(CreateMenus());
    layout->addLayout(plotColumn, 1);
    layout->addWidget(m_statistics);

    connect(m_unitChoice, &UnitChoice::Chosen, this, [this](const QString &unit) {
        m_chosenUnit = unit;
        Refresh();
    });
    connect(m_chartView, &PlotChartView::ViewChanged, this, &PlotWindow::Redraw);
    connect(m_chartView, &PlotChartView::PointerAt, this, &PlotWindow::ShowReadout);
    connect(m_chartView, &PlotChartView::PointerLeft, this, &PlotWindow::HideReadout);
    connect(m_chartView, &PlotChartView::CursorKey, this, &PlotWindow::MoveCursor);
    // Room for more or fewer ticks.
    connect(m_chart, &QChart::plotAreaChanged, this, &PlotWindow::RefreshSoon);
    m_chartView->setFocus();
    Refresh();
}

PlotWindow::~PlotWindow() {
    // The program ends with the window open: it opens there next time.
    if (isVisible())
        RememberWindow(*this);
}

QWidget *PlotWindow::CreateMenus() {
    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    QAction *open = file->addAction(QStringLiteral("&Open recording…"), this,
                                    [this] { ChooseRecording(m_prompts, parentWidget()); });
    open->setObjectName(QStringLiteral("OpenRecordingAction"));
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("CloseAction"));
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});

    QMenu *view = menuBar->addMenu(QStringLiteral("&View"));
    QAction *zoomIn =
        view->addAction(QStringLiteral("Zoom &in"), this, [this] { m_chartView->ZoomTime(1); });
    zoomIn->setObjectName(QStringLiteral("ZoomInAction"));
    zoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    QAction *zoomOut =
        view->addAction(QStringLiteral("Zoom &out"), this, [this] { m_chartView->ZoomTime(-1); });
    zoomOut->setObjectName(QStringLiteral("ZoomOutAction"));
    zoomOut->setShortcut(QKeySequence(Qt::Key_Minus));
    // The values zoom as the time does, with Ctrl as on the wheel.
    QAction *zoomValuesIn = view->addAction(QStringLiteral("Zoom &values in"), this,
                                            [this] { m_chartView->ZoomValue(1); });
    zoomValuesIn->setObjectName(QStringLiteral("ZoomValuesInAction"));
    zoomValuesIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction *zoomValuesOut = view->addAction(QStringLiteral("Zoom values o&ut"), this,
                                             [this] { m_chartView->ZoomValue(-1); });
    zoomValuesOut->setObjectName(QStringLiteral("ZoomValuesOutAction"));
    zoomValuesOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // Home and End move the chart's cursor.
    QAction *all =
        view->addAction(QStringLiteral("Show &all"), this, [this] { m_chartView->ShowAll(); });
    all->setObjectName(QStringLiteral("ShowAllAction"));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));

    QMenu *picture = menuBar->addMenu(QStringLiteral("&Picture"));
    QAction *png = picture->addAction(QStringLiteral("Save as &PNG…"), this, [this] {
        SavePlotPicture(*m_chartView, QStringLiteral("png"), windowTitle(), m_prompts);
    });
    png->setObjectName(QStringLiteral("SavePngAction"));
    QAction *svg = picture->addAction(QStringLiteral("Save as &SVG…"), this, [this] {
        SavePlotPicture(*m_chartView, QStringLiteral("svg"), windowTitle(), m_prompts);
    });
    svg->setObjectName(QStringLiteral("SaveSvgAction"));
    // Their keys work wherever the focus is in the window.
    addActions({open, close, zoomIn, zoomOut, zoomValuesIn, zoomValuesOut, all});
    return menuBar;
}

void PlotWindow::CreateChart() {
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // A thin pen is drawn straight away; a wider one is stroked point by point.
    QPen curvePen(QColor(32, 96, 192), 1);
    curvePen.setCosmetic(true);
    m_curveSeries = NewLine(*m_chart, QStringLiteral("Measurements"), curvePen);
    m_curveSeries->setMarkerSize(4);
    // The marked readings: markers drawn with the line's own painting, no line between them.
    m_markedSeries = NewLine(*m_chart, QStringLiteral("Marked"), QPen(Qt::NoPen));
    m_markedSeries->setColor(QColor(255, 0, 0));
    m_markedSeries->setMarkerSize(6);
    m_markedSeries->setPointsVisible(true);
    m_maximumSeries =
        NewLine(*m_chart, QStringLiteral("Maximum"), QPen(QColor(192, 0, 0), 1, Qt::DashLine));
    m_minimumSeries =
        NewLine(*m_chart, QStringLiteral("Minimum"), QPen(QColor(0, 0, 192), 1, Qt::DashLine));
    // The reading under the pointer, ringed.
    m_pointerSeries = new QScatterSeries(m_chart);
    m_pointerSeries->setName(QStringLiteral("Pointer"));
    m_pointerSeries->setObjectName(QStringLiteral("Pointer"));
    m_pointerSeries->setMarkerSize(13);
    m_pointerSeries->setColor(Qt::transparent);
    m_pointerSeries->setBorderColor(QColor(0, 0, 0));
    m_chart->addSeries(m_pointerSeries);
    m_chart->legend()->markers(m_pointerSeries).first()->setVisible(false);
    // The keyboard's cursor: a line across the plot area at its reading, which is ringed. Drawn
    // beside the series, not as series: neither is a line of the legend.
    m_cursorLine = new QGraphicsLineItem(m_chart);
    m_cursorLine->setData(0, QStringLiteral("Cursor"));
    m_cursorRing = new QGraphicsEllipseItem(m_chart);
    m_cursorRing->setData(0, QStringLiteral("CursorReading"));
    for (QGraphicsItem *item : std::initializer_list<QGraphicsItem *>{m_cursorLine, m_cursorRing}) {
        // Above the series, which the chart draws a few layers up.
        item->setZValue(100);
        item->hide();
    }

    m_axes = std::make_unique<ChartAxes>(*m_chart);
    for (QAbstractSeries *series : m_chart->series()) {
        series->attachAxis(m_axes->TimeAxis());
        series->attachAxis(m_axes->ValueAxis());
    }
    m_chartView = new PlotChartView(m_chart, m_view, this);
    // The chart's own colours are light: under a dark theme it follows the palette, and the ring
    // of the reading under the pointer keeps to the text's colour.
    ApplyPalette(*m_chart, palette());
    const QColor text = palette().color(QPalette::Text);
    m_pointerSeries->setBorderColor(text);
    m_cursorRing->setPen(QPen(text, 2));
    m_cursorLine->setPen(QPen(text, 1, Qt::DashLine));
}

void PlotWindow::Add(const RecordedReading &reading) {
    m_data.Append(reading);
    RefreshSoon();
}

void PlotWindow::AddReadings(const QList<RecordedReading> &readings) {
    for (const RecordedReading &reading : readings)
        m_data.Append(reading);
    RefreshSoon();
}

void PlotWindow::Clear() {
    m_data.Clear();
    RefreshSoon();
}

void PlotWindow::ShowSkippedLines(int count) {
    m_statistics->ShowSkippedLines(count);
}

void PlotWindow::RefreshSoon() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &PlotWindow::Refresh);
}

const UnitSeries &PlotWindow::Shown() const {
    static const UnitSeries none;
    const qsizetype index = m_data.UnitIndex(m_unit);
    return index < 0 ? none : m_data.Units().at(index);
}

void PlotWindow::Refresh() {
    m_refreshPending = false;
    const QString unitBefore = m_unit;
    m_unit = m_data.UnitIndex(m_chosenUnit) >= 0 ? m_chosenUnit : m_data.LatestUnit();
    m_unitChoice->Show(m_data, m_unit);
    const UnitSeries &series = Shown();
    // The cursor walks one unit's readings.
    if (m_unit != unitBefore)
        m_cursor.Clear();
    m_cursor.Follow(series.readings.Readings());
    if (m_cursor.Index() < 0 && !m_chartView->accessibleDescription().isEmpty()) {
        m_chartView->setAccessibleDescription(QString());
        HideReadout();
    }
    m_chartView->SetName(PlotName(series.readings.Count(), series.times));
    m_shownThresholds = m_thresholds();

    QList<double> times;
    if (series.readings.Count() > 0)
        times << series.times.low << series.times.high;
    else if (const std::optional<PlotRange> overloads = m_data.OverloadTimes().Span())
        times << overloads->low << overloads->high;
    if (times.isEmpty())
        times << double(QDateTime::currentMSecsSinceEpoch());
    QList<double> levels;
    if (series.statistics.Count() > 0)
        levels << series.statistics.Minimum() << series.statistics.Maximum();
    for (const std::optional<double> &level :
         {m_shownThresholds.maximum, m_shownThresholds.minimum}) {
        if (level)
            levels << *level;
    }
    m_view.Follow(Extent(times), levels.isEmpty() ? PlotRange{0, 1} : Extent(levels));
    // Another unit's values have a range of their own.
    if (m_unit != unitBefore)
        m_view.ShowAll();
    Redraw();
}

void PlotWindow::Redraw() {
    const UnitSeries &series = Shown();
    const PlotRange &time = m_view.Time();
    // The curve follows all readings cheaply; a zoomed view takes those in view.
    const bool all = m_view.FollowsTime();
    const int columns = std::max(1, int(m_chartView->PlotArea().width()));
    const ViewCurve curve =
        all ? WholeCurve(series, false) : CurveInView(series, time, columns, false);
    m_curveSeries->replace(curve.points);
    if (m_curveSeries->pointsVisible() != curve.markers)
        m_curveSeries->setPointsVisible(curve.markers);
    m_markedSeries->replace(all ? WholeCurve(series, true).points
                                : CurveInView(series, time, columns, true).points);
    m_axes->Show(time, m_view.Value(), series.unit);

    const auto line = [&](QLineSeries *lineSeries, const std::optional<double> &level) {
        if (level)
            lineSeries->replace({QPointF(time.low, *level), QPointF(time.high, *level)});
        else
            lineSeries->clear();
    };
    line(m_maximumSeries, m_shownThresholds.maximum);
    line(m_minimumSeries, m_shownThresholds.minimum);
    DrawCursor();
    // The legend names what is drawn: no threshold that is off, no marks where none are.
    // A marker shown or hidden is not laid out anew by itself: one shown after the first readings
    // had no room of its own (no name, or its name over its neighbour's).
    bool legendChanged = false;
    for (QLineSeries *drawn : {m_curveSeries, m_markedSeries, m_maximumSeries, m_minimumSeries}) {
        QLegendMarker *marker = m_chart->legend()->markers(drawn).first();
        if (marker->isVisible() != (drawn->count() > 0)) {
            marker->setVisible(drawn->count() > 0);
            legendChanged = true;
        }
    }
    if (legendChanged)
        m_chart->legend()->layout()->invalidate();

    // Values zoomed into leave readings out of view even while the time shows all.
    m_statistics->Show(StatisticsTexts(
        m_view.ShowsAll() ? StatisticsOfAll(series, m_data.OverloadTimes())
                          : StatisticsInView(series, m_data.OverloadTimes(), time, m_view.Value()),
        series.unit));
}

void PlotWindow::ShowReadout(double time) {
    const QList<PlotReading> &kept = Shown().readings.Readings();
    const qsizetype index = NearestReading(kept, time, m_view.Time(), m_view.Value());
    if (index < 0)
        return HideReadout();
    const PlotReading &reading = kept.at(index);
    m_readout->setText(ReadoutOf(reading));
    m_pointerSeries->replace({QPointF(reading.time, reading.value)});
}

void PlotWindow::HideReadout() {
    // The cursor's readout stays for the keyboard's user once the pointer has gone.
    const qsizetype cursor = m_cursor.Index();
    m_readout->setText(cursor < 0 ? Hint : ReadoutOf(Shown().readings.Readings().at(cursor)));
    m_pointerSeries->clear();
}

QString PlotWindow::ReadoutOf(const PlotReading &reading) const {
    // The date where the view spans days.
    const PlotRange &shown = m_view.Time();
    const bool withDate = QDateTime::fromMSecsSinceEpoch(qint64(shown.low)).date() !=
                          QDateTime::fromMSecsSinceEpoch(qint64(shown.high)).date();
    return ReadoutText(reading, Shown().unit, withDate);
}

void PlotWindow::MoveCursor(CursorStep step) {
    const QList<PlotReading> &readings = Shown().readings.Readings();
    const qsizetype index = m_cursor.Move(step, readings, m_view.Time(), m_view.Value());
    if (index < 0)
        return;
    const PlotReading &reading = readings.at(index);
    const PlotRange timeBefore = m_view.Time();
    const PlotRange valueBefore = m_view.Value();
    m_view.Reveal(reading.time, reading.value);
    if (m_view.Time() != timeBefore || m_view.Value() != valueBefore)
        m_chartView->Changed();
    else
        DrawCursor();
    const QString readout = ReadoutOf(reading);
    m_readout->setText(readout);
    // Spoken by a screen reader as the focused chart's description changes.
    m_chartView->setAccessibleDescription(readout);
}

void PlotWindow::DrawCursor() {
    const qsizetype index = m_cursor.Index();
    const QRectF area = m_chart->plotArea();
    QPointF at;
    if (index >= 0) {
        const PlotReading &reading = Shown().readings.Readings().at(index);
        at = m_chart->mapToPosition(QPointF(reading.time, reading.value), m_curveSeries);
    }
    const bool shown = index >= 0 && area.left() <= at.x() && at.x() <= area.right();
    m_cursorLine->setVisible(shown);
    m_cursorRing->setVisible(shown && area.contains(at));
    if (!shown)
        return;
    m_cursorLine->setLine(QLineF(at.x(), area.top(), at.x(), area.bottom()));
    constexpr double Radius = 6.5;
    m_cursorRing->setRect(QRectF(at - QPointF(Radius, Radius), QSizeF(2 * Radius, 2 * Radius)));
}

void PlotWindow::changeEvent(QEvent *event) {
    // The thresholds may have changed on the main window meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshSoon();
    QWidget::changeEvent(event);
}

void PlotWindow::showEvent(QShowEvent *event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        PlaceWindow(*this, parentWidget());
    }
    QWidget::showEvent(event);
}

void PlotWindow::hideEvent(QHideEvent *event) {
    if (!event->spontaneous())
        RememberWindow(*this);
    QWidget::hideEvent(event);
}
