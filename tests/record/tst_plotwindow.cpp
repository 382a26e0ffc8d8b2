// The plot windows through the real program: the list's plot and recordings opened from the
// list's menu and from a plot window's menu, the wheel, the keys, dragging, the readout, the
// keyboard's cursor and what a screen reader hears of the chart, a file growing while it is
// open, named pipes in place of its files, units, the window's place, and the library opened at
// the first plot.
#include "AccessibilityEvents.h"
#include "DarkPalette.h"
#include "NamedPipe.h"
#include "PlotProbe.h"
#include "ProgramFixture.h"
#include "app/program/PlotLoader.h"
#include "common/PlainFile.h"
#include "common/ReadableColours.h"
#include "record/CsvText.h"
#include "record/PlotRange.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString Tab = QStringLiteral("\t");

// A reading of a recording, taken at 10:00 on 14 March plus `seconds`, local time.
QByteArray Line(double seconds, double value, const QString &unit = QStringLiteral("V"),
                const QString &mark = QString()) {
    RecordedReading reading;
    reading.time = QDateTime(QDate(2025, 3, 14), QTime(10, 0)).addMSecs(qint64(seconds * 1000));
    reading.seconds = seconds;
    reading.listLine = QString::number(value) + Tab + QString::number(int(seconds)) + mark;
    reading.value = value;
    reading.unit = unit;
    reading.reading = QString::number(value) + QLatin1Char(' ') + unit;
    reading.mark = mark;
    return CsvRecord(ReadingFields(reading));
}

const QByteArray SeriesHeader = "# port: Com1\r\n# delay s: 1\r\n# maximum: 2 (on)\r\n"
                                "time,seconds,line,value,unit,reading,mark\r\n";

QWidget *PlotTitled(const QString &title) {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("PlotWindow") && window->isVisible() &&
            window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

QAction *Action(QWidget *window, const char *name) {
    return window->findChild<QAction *>(QLatin1String(name));
}

// Times are milliseconds since the epoch: a span taken between two of them is good to a
// fraction of a millisecond, not to the last bits of a double.
#define COMPARE_MS(actual, expected) QVERIFY2(std::abs((actual) - (expected)) < 0.01, #actual)

PlotRange Shown(QWidget *window, Qt::Orientation orientation) {
    const QCategoryAxis *axis = PlotProbe::Axis(window, orientation);
    return {axis->min(), axis->max()};
}

// The time or value at a point of the viewport.
double DataAt(QWidget *window, const QPointF &point, Qt::Orientation orientation) {
    const QRectF area = PlotProbe::PlotArea(window);
    const PlotRange range = Shown(window, orientation);
    return orientation == Qt::Horizontal
               ? range.low + (point.x() - area.left()) / area.width() * range.Span()
               : range.high - (point.y() - area.top()) / area.height() * range.Span();
}

QString ChartName(QWidget *window) {
    return QAccessible::queryAccessibleInterface(PlotProbe::View(window))->text(QAccessible::Name);
}

QString ChartDescription(QWidget *window) {
    return QAccessible::queryAccessibleInterface(PlotProbe::View(window))
        ->text(QAccessible::Description);
}

// How many times the chart told assistive technologies that its description changed.
qsizetype DescriptionsTold(QWidget *window) {
    return std::count_if(AccessibilityEvents().cbegin(), AccessibilityEvents().cend(),
                         [view = PlotProbe::View(window)](const AccessibilityEvent &event) {
                             return event.object == view &&
                                    event.type == QAccessible::DescriptionChanged;
                         });
}

// Where the keyboard's cursor is drawn, in the chart's values: the reading its ring circles;
// its line runs across the plot area at the ring. None while it is not drawn.
std::optional<QPointF> CursorDrawn(QWidget *window) {
    const auto *line = static_cast<QGraphicsLineItem *>(PlotProbe::Item(window, "Cursor"));
    const auto *ring =
        static_cast<QGraphicsEllipseItem *>(PlotProbe::Item(window, "CursorReading"));
    if (!line || !ring || !line->isVisible())
        return std::nullopt;
    QChart *chart = PlotProbe::View(window)->chart();
    const QRectF area = chart->plotArea();
    const QPointF centre = ring->rect().center();
    if (!ring->isVisible() || line->line().x1() != centre.x() || line->line().x2() != centre.x() ||
        line->line().y1() != area.top() || line->line().y2() != area.bottom())
        return std::nullopt;
    return chart->mapToValue(centre, PlotProbe::Series(window, "Measurements"));
}

// Whether the cursor is drawn at the reading, to a pixel.
bool CursorOn(QWidget *window, double time, double value) {
    const std::optional<QPointF> drawn = CursorDrawn(window);
    const QRectF area = PlotProbe::PlotArea(window);
    const PlotRange times = Shown(window, Qt::Horizontal);
    const PlotRange values = Shown(window, Qt::Vertical);
    return drawn && std::abs(drawn->x() - time) <= times.Span() / area.width() &&
           std::abs(drawn->y() - value) <= values.Span() / area.height();
}

// The readout of reading i of the recordings below: one a second from 10:00, (i + 1) mV, the
// fifth marked.
QString ReadoutOfReading(int i) {
    return QStringLiteral("10:00:%1.000   %2 mV   At %3 s")
               .arg(i, 2, 10, QLatin1Char('0'))
               .arg(i + 1)
               .arg(i) +
           (i == 4 ? QStringLiteral("   Mark +") : QString());
}

QByteArray Readings(int count) {
    QByteArray text = SeriesHeader;
    for (int i = 0; i < count; ++i)
        text += Line(i, 0.001 * (i + 1), "V", i == 4 ? " +" : "");
    return text;
}

void Wheel(QWidget *window, const QPointF &at, int notches, Qt::KeyboardModifiers modifiers = {}) {
    QWidget *viewport = PlotProbe::View(window)->viewport();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

class TestPlotWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void singleReadingShowsAsMarker();
    void manyReadingsDrawnAsCurve();
    void openRecordingFromTheListMenu();
    void openRecordingFromThePlotMenu();
    void unreadableRecordingSaid();
    void namedPipesHoldNothingUp();
    void wheelZoomsAroundThePointer();
    void keysZoomPanAndClose();
    void dragPansAndBandZooms();
    void readoutOfTheReadingUnderThePointer();
    void theChartIsNamed_data();
    void theChartIsNamed();
    void cursorWalksTheReadings_data();
    void cursorWalksTheReadings();
    void theViewFollowsTheCursor();
    void cursorStaysWhileThePlotGrows();
    void recordingGrowsWhileOpen();
    void largeRecordingLoadsWhileTheWindowAnswers();
    void recordingCutShortIsReadAgain();
    void oneUnitAtATime();
    void windowPlacedAndRemembered();
    void missingLibrarySaid();
    void chartFollowsADarkTheme();
    void theLegendNamesWhatIsDrawn_data();
    void theLegendNamesWhatIsDrawn();
    void aLegendEntryShownLaterIsNamed();

private:
    ProgramFixture &F() { return *m_fixture; }
    // Writes a recording and opens it from the list's menu; its window, laid out.
    QWidget *OpenRecording(const QString &name, const QByteArray &text);
    QString Path(const QString &name) { return m_folder.filePath(name); }

    std::unique_ptr<ProgramFixture> m_fixture;
    QTemporaryDir m_folder;
};

void TestPlotWindow::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY(m_fixture->Start());
}

void TestPlotWindow::cleanup() {
    m_fixture.reset();
}

QWidget *TestPlotWindow::OpenRecording(const QString &name, const QByteArray &text) {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return nullptr;
    file.close();
    F().prompts.openPaths = {Path(name)};
    F().program->ListMenu().OpenRecording();
    QWidget *window = PlotTitled(name);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    // Laid out, with its readings drawn.
    if (!QTest::qWaitFor([&] { return PlotProbe::PlotArea(window).width() > 0; }))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

void TestPlotWindow::singleReadingShowsAsMarker() {
    F().TakeOneShots({QStringLiteral("1.5 V")});
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    QTRY_COMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1.5}));
    QVERIFY(PlotProbe::Series(plot, "Measurements")->pointsVisible());
}

void TestPlotWindow::manyReadingsDrawnAsCurve() {
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    for (int i = 0; i < 1001; ++i) {
        TakenReading taken;
        taken.kind = i == 0 ? TakenReading::Kind::SeriesFirst : TakenReading::Kind::SeriesNext;
        taken.reading = QString::number(i) + QStringLiteral(" V");
        taken.listLine = QString::number(i) + Tab + QString::number(i);
        F().Window().AppendListLine(taken.listLine);
        F().program->TakenReadings().ReadingTaken(taken);
        if (i == 999) {
            QTRY_COMPARE(PlotProbe::Points(plot, "Measurements").size(), 1000);
            QVERIFY(PlotProbe::Series(plot, "Measurements")->pointsVisible());
        }
    }
    QTRY_VERIFY(!PlotProbe::Series(plot, "Measurements")->pointsVisible());
    QVERIFY(PlotProbe::Points(plot, "Measurements").size() <= 800);
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("1001"));
}

void TestPlotWindow::openRecordingFromTheListMenu() {
    // Across midnight: 23:59:50 to 00:00:10 of the next day, one damaged line, a last line that
    // is still being written.
    QByteArray text = SeriesHeader;
    for (int i = 0; i < 5; ++i)
        text += Line(50390 + 5 * i, 1 + i * 0.25, "V", i == 4 ? " +" : "");
    text.insert(text.indexOf(Line(50400, 1.5)), "2025-03-14T23:59:59,broken\r\n");
    text += Line(50420, 9).left(25);
    QWidget *plot = OpenRecording(QStringLiteral("series-night.csv"), text);
    QVERIFY(plot);

    const ShownPrompt &chooser = F().prompts.shown.last();
    QCOMPARE(chooser.kind, ShownPrompt::Kind::OpenFile);
    QCOMPARE(chooser.title, QStringLiteral("Open recording"));
    QCOMPARE(chooser.text, F().program->Recordings().Folder());
    QCOMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1, 1.25, 1.5, 1.75, 2}));
    QCOMPARE(PlotProbe::Values(plot, "Marked"), QList<double>({2}));
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("5"));
    QCOMPARE(PlotProbe::Text(plot, "mean"), QStringLiteral("1.5 V"));
    QCOMPARE(PlotProbe::Text(plot, "skipped"), QStringLiteral("1"));
    // The series' maximum, from its header.
    QCOMPARE(PlotProbe::Values(plot, "Maximum"), QList<double>({2, 2}));
    // Midnight is labelled with the new day's date; the times around it on the clock's
    // seconds (in a window wide enough for 5 s steps).
    plot->resize(1200, 600);
    QCategoryAxis *timeAxis = PlotProbe::Axis(plot, Qt::Horizontal);
    QTRY_VERIFY2(timeAxis->categoriesLabels().contains(QStringLiteral("23:59:55")),
                 qPrintable(timeAxis->categoriesLabels().join(',')));
    QVERIFY(timeAxis->categoriesLabels().contains(QStringLiteral("15 Mar")));
    QCOMPARE(PlotProbe::Axis(plot, Qt::Horizontal)->titleText(),
             QStringLiteral("Time (14 Mar 2025 \u2013 15 Mar 2025)"));
    QVERIFY(F().prompts.Messages().isEmpty());
}

void TestPlotWindow::openRecordingFromThePlotMenu() {
    F().program->ListMenu().ShowPlot();
    QWidget *listPlot = F().program->ListMenu().Plot();
    QFile file(Path("one-shots.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Line(0, 1.5) + Line(1, 2.5));
    file.close();
    F().prompts.openPaths = {file.fileName()};
    Action(listPlot, "OpenRecordingAction")->trigger();
    QWidget *plot = PlotTitled(QStringLiteral("one-shots.csv"));
    QVERIFY(plot);
    QVERIFY(plot != listPlot);
    QTRY_COMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1.5, 2.5}));
    // The chooser opens where the last recording came from.
    F().prompts.openPaths.clear();
    Action(plot, "OpenRecordingAction")->trigger();
    QCOMPARE(F().prompts.shown.last().text, m_folder.path());
}

void TestPlotWindow::unreadableRecordingSaid() {
    const QString path = Path("missing.csv");
    F().prompts.openPaths = {path};
    F().program->ListMenu().OpenRecording();
    const QStringList messages = F().prompts.Messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("Open recording|Can't read the file : " + path + "\r"),
             qPrintable(messages.first()));
    QVERIFY(!PlotTitled(QStringLiteral("missing.csv")));
}

void TestPlotWindow::namedPipesHoldNothingUp() {
    // The plot windows' settings file, read when a plot window opens and written when it closes.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(folder));
    NamedPipe settings(folder + QStringLiteral("/plot-window.ini"));
    QVERIFY(settings.IsMade());
    F().program->ListMenu().ShowPlot();
    QWidget *listPlot = F().program->ListMenu().Plot();
    QVERIFY(QTest::qWaitForWindowExposed(listPlot));

    // Picked in the chooser: the usual message.
    const QString picked = Path("picked.csv");
    {
        NamedPipe pipe(picked);
        QVERIFY(pipe.IsMade());
        F().prompts.openPaths = {picked};
        F().program->ListMenu().OpenRecording();
        QVERIFY(!pipe.WasWaitedOn());
    }
    QCOMPARE(F().prompts.Messages(),
             QStringList{"Open recording|Can't read the file : " + picked + "\r" + NotPlainFile});

    // Put in the place of a recording that a plot follows.
    QWidget *plot = OpenRecording(QStringLiteral("followed.csv"), Line(0, 1.5));
    QVERIFY(plot);
    // The plot library has its own copy of the follower's class: reached by name.
    QObject *follower = plot->findChild<QObject *>(QStringLiteral("RecordingFollower"));
    QVERIFY(follower);
    QVERIFY(QFile::remove(Path("followed.csv")));
    {
        NamedPipe pipe(Path("followed.csv"));
        QVERIFY(pipe.IsMade());
        QVERIFY(QMetaObject::invokeMethod(follower, "ReadMore"));
        plot->close();
        listPlot->close();
        QVERIFY(!pipe.WasWaitedOn());
    }
    QVERIFY(!settings.WasWaitedOn());
    QVERIFY(!QFileInfo(folder + QStringLiteral("/plot-window.ini")).isFile());
    // The program still answers.
    F().TakeOneShots({QStringLiteral("2.5 V")});
    QCOMPARE(F().ListLines().size(), 1);
}

void TestPlotWindow::wheelZoomsAroundThePointer() {
    QByteArray text = SeriesHeader;
    for (int i = 0; i < 600; ++i)
        text += Line(i, std::sin(i / 20.0));
    QWidget *plot = OpenRecording(QStringLiteral("long.csv"), text);
    QVERIFY(plot);
    const QRectF area = PlotProbe::PlotArea(plot);
    const QPointF pointer(area.left() + area.width() * 0.3, area.center().y());
    const PlotRange time = Shown(plot, Qt::Horizontal);
    const double under = DataAt(plot, pointer, Qt::Horizontal);

    Wheel(plot, pointer, 2);
    const PlotRange zoomed = Shown(plot, Qt::Horizontal);
    COMPARE_MS(zoomed.Span(), time.Span() * 0.64);
    QCOMPARE(DataAt(plot, pointer, Qt::Horizontal), under);
    QVERIFY(PlotProbe::Text(plot, "count").endsWith(QStringLiteral(" of 600")));

    // Ctrl+wheel zooms the values around the pointer and leaves the time as it is.
    const PlotRange values = Shown(plot, Qt::Vertical);
    const double level = DataAt(plot, pointer, Qt::Vertical);
    Wheel(plot, pointer, 1, Qt::ControlModifier);
    QCOMPARE(Shown(plot, Qt::Vertical).Span(), values.Span() * 0.8);
    QCOMPARE(DataAt(plot, pointer, Qt::Vertical), level);
    QCOMPARE(Shown(plot, Qt::Horizontal), zoomed);

    // Ctrl+0 shows all again.
    QTest::keyClick(PlotProbe::View(plot), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(Shown(plot, Qt::Horizontal), time);
    QCOMPARE(Shown(plot, Qt::Vertical), values);
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("600"));
}

void TestPlotWindow::keysZoomPanAndClose() {
    QByteArray text = SeriesHeader;
    for (int i = 0; i < 100; ++i)
        text += Line(i, i % 7);
    QWidget *plot = OpenRecording(QStringLiteral("keys.csv"), text);
    QVERIFY(plot);
    QWidget *view = PlotProbe::View(plot);
    const PlotRange time = Shown(plot, Qt::Horizontal);
    QTest::keyClick(view, Qt::Key_Plus);
    const PlotRange zoomed = Shown(plot, Qt::Horizontal);
    COMPARE_MS(zoomed.Span(), time.Span() * 0.8);
    QCOMPARE(zoomed.low / 2 + zoomed.high / 2, time.low / 2 + time.high / 2);
    // Right alone moves the cursor, which is in view; with Ctrl it pans.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(Shown(plot, Qt::Horizontal), zoomed);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(Shown(plot, Qt::Horizontal).low, zoomed.low + zoomed.Span() * 0.1);
    QTest::keyClick(view, Qt::Key_Minus);
    COMPARE_MS(Shown(plot, Qt::Horizontal).Span(), time.Span());
    const PlotRange values = Shown(plot, Qt::Vertical);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(Shown(plot, Qt::Vertical).low, values.low + values.Span() * 0.1);
    // With Ctrl, + and - zoom the values around their middle, as Ctrl+wheel does; the time
    // stays.
    const PlotRange panned = Shown(plot, Qt::Vertical);
    const PlotRange time2 = Shown(plot, Qt::Horizontal);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    const PlotRange zoomedValues = Shown(plot, Qt::Vertical);
    QVERIFY(std::abs(zoomedValues.Span() - panned.Span() * 0.8) < 1e-9);
    QVERIFY(std::abs(zoomedValues.low + zoomedValues.high - panned.low - panned.high) < 1e-9);
    QCOMPARE(Shown(plot, Qt::Horizontal), time2);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(std::abs(Shown(plot, Qt::Vertical).Span() - panned.Span()) < 1e-9);
    QCOMPARE(Shown(plot, Qt::Horizontal), time2);

    // Escape closes a recording's window, which goes away; Ctrl+W the list's plot.
    QPointer<QWidget> closing = plot;
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!closing);
    F().program->ListMenu().ShowPlot();
    QWidget *listPlot = F().program->ListMenu().Plot();
    QVERIFY(QTest::qWaitForWindowExposed(listPlot));
    QTest::keyClick(PlotProbe::View(listPlot), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!listPlot->isVisible());
}

void TestPlotWindow::dragPansAndBandZooms() {
    QByteArray text = SeriesHeader;
    for (int i = 0; i < 100; ++i)
        text += Line(i, i);
    QWidget *plot = OpenRecording(QStringLiteral("drag.csv"), text);
    QVERIFY(plot);
    QWidget *viewport = PlotProbe::View(plot)->viewport();
    const QRectF area = PlotProbe::PlotArea(plot);
    const QPoint middle = area.center().toPoint();
    const PlotRange time = Shown(plot, Qt::Horizontal);
    const PlotRange values = Shown(plot, Qt::Vertical);

    // Dragging to the left by a quarter of the plot shows later times by a quarter.
    const int quarter = int(area.width() / 4);
    QTest::mousePress(viewport, Qt::LeftButton, {}, middle);
    QTest::mouseMove(viewport, middle - QPoint(quarter, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, middle - QPoint(quarter, 0));
    QCOMPARE(Shown(plot, Qt::Horizontal).low, time.low + quarter / area.width() * time.Span());
    QCOMPARE(Shown(plot, Qt::Vertical), values);

    // A band drawn with the right button, or Shift and the left, zooms into it.
    for (const bool right : {true, false}) {
        const QPoint from = area.topLeft().toPoint() + QPoint(20, 20);
        const QPoint to = from + QPoint(100, 60);
        const double t0 = DataAt(plot, from, Qt::Horizontal);
        const double t1 = DataAt(plot, to, Qt::Horizontal);
        const double v0 = DataAt(plot, to, Qt::Vertical);
        const double v1 = DataAt(plot, from, Qt::Vertical);
        const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
        const Qt::KeyboardModifiers modifiers = right ? Qt::NoModifier : Qt::ShiftModifier;
        QTest::mousePress(viewport, button, modifiers, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, button, modifiers, to);
        QCOMPARE(Shown(plot, Qt::Horizontal).low, t0);
        QCOMPARE(Shown(plot, Qt::Horizontal).high, t1);
        QCOMPARE(Shown(plot, Qt::Vertical).low, v0);
        QCOMPARE(Shown(plot, Qt::Vertical).high, v1);
    }

    // A double click shows all again.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, middle);
    QCOMPARE(Shown(plot, Qt::Horizontal), time);
    QCOMPARE(Shown(plot, Qt::Vertical), values);
}

void TestPlotWindow::readoutOfTheReadingUnderThePointer() {
    QByteArray text = SeriesHeader;
    for (int i = 0; i < 10; ++i)
        text += Line(i, 0.001 * (i + 1), "V", i == 4 ? " +" : "");
    QWidget *plot = OpenRecording(QStringLiteral("readout.csv"), text);
    QVERIFY(plot);
    QWidget *viewport = PlotProbe::View(plot)->viewport();
    const QRectF area = PlotProbe::PlotArea(plot);
    const int chartHeight = PlotProbe::View(plot)->height();
    const PlotRange time = Shown(plot, Qt::Horizontal);
    // A little after the fifth reading, at 10:00:04.
    const double at = QDateTime(QDate(2025, 3, 14), QTime(10, 0, 4, 200)).toMSecsSinceEpoch();
    const QPoint pointer(int(area.left() + (at - time.low) / time.Span() * area.width()),
                         int(area.center().y()));
    // Hovering, no button pressed (QTest moves the pointer only with one pressed).
    QMouseEvent hover(QEvent::MouseMove, pointer, viewport->mapToGlobal(pointer), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &hover);
    QTRY_COMPARE(PlotProbe::Text(plot, "Readout"),
                 QStringLiteral("10:00:04.000   5 mV   At 4 s   Mark +"));
    QCOMPARE(PlotProbe::Points(plot, "Pointer").size(), 1);
    QCOMPARE(PlotProbe::Points(plot, "Pointer").first().y(), 0.005);
    // The one-line readout took the two-line hint's place: the chart kept its height.
    QApplication::processEvents();
    QCOMPARE(PlotProbe::View(plot)->height(), chartHeight);
}

void TestPlotWindow::theChartIsNamed_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::newRow("no readings") << 0 << "Plot of the measurements, no readings";
    QTest::newRow("one") << 1 << "Plot of the measurements, 1 reading, at 10:00:00";
    QTest::newRow("several") << 12
                             << "Plot of the measurements, 12 readings, from 10:00:00 to "
                                "10:00:11";
}

// Its keyboard focus lands on the chart, which a screen reader names as a chart with what it
// shows.
void TestPlotWindow::theChartIsNamed() {
    QFETCH(int, count);
    QFETCH(QString, name);
    QWidget *plot = OpenRecording(QStringLiteral("named.csv"), Readings(count));
    QVERIFY(plot);
    QCOMPARE(plot->focusWidget(), PlotProbe::View(plot));
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(plot->focusWidget());
    QCOMPARE(chart->role(), QAccessible::Chart);
    QTRY_COMPARE(chart->text(QAccessible::Name), name);
}

void TestPlotWindow::cursorWalksTheReadings_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("keys");
    // The reading the cursor lands on; -1: none.
    QTest::addColumn<int>("reading");
    QTest::newRow("Home: the first") << 10 << QList<int>{Qt::Key_Home} << 0;
    QTest::newRow("End: the last") << 10 << QList<int>{Qt::Key_End} << 9;
    QTest::newRow("Right from the first")
        << 10 << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right} << 2;
    QTest::newRow("Left at the first stays") << 10 << QList<int>{Qt::Key_Home, Qt::Key_Left} << 0;
    QTest::newRow("Right at the last stays") << 10 << QList<int>{Qt::Key_End, Qt::Key_Right} << 9;
    QTest::newRow("first Right: the middle of the view") << 10 << QList<int>{Qt::Key_Right} << 5;
    QTest::newRow("PageDown with all in view: the last")
        << 10 << QList<int>{Qt::Key_Home, Qt::Key_PageDown} << 9;
    QTest::newRow("PageUp back") << 10 << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 0;
    QTest::newRow("a single reading") << 1 << QList<int>{Qt::Key_Right, Qt::Key_End} << 0;
    QTest::newRow("an empty plot")
        << 0 << QList<int>{Qt::Key_Right, Qt::Key_Home, Qt::Key_End} << -1;
}

// Left and Right walk a cursor from reading to reading; its readout is shown under the chart
// and is the chart's description, which a screen reader speaks as it changes.
void TestPlotWindow::cursorWalksTheReadings() {
    QFETCH(int, count);
    QFETCH(QList<int>, keys);
    QFETCH(int, reading);
    QWidget *plot = OpenRecording(QStringLiteral("cursor.csv"), Readings(count));
    QVERIFY(plot);
    QWidget *view = PlotProbe::View(plot);
    const QString hint = PlotProbe::Text(plot, "Readout");
    AccessibilityEvents().clear();
    for (const int key : keys)
        QTest::keyClick(view, Qt::Key(key));
    if (reading < 0) {
        QCOMPARE(PlotProbe::Text(plot, "Readout"), hint);
        QCOMPARE(ChartDescription(plot), QString());
        QVERIFY(!CursorDrawn(plot));
        QCOMPARE(DescriptionsTold(plot), 0);
        return;
    }
    QCOMPARE(PlotProbe::Text(plot, "Readout"), ReadoutOfReading(reading));
    QCOMPARE(ChartDescription(plot), ReadoutOfReading(reading));
    QVERIFY(DescriptionsTold(plot) >= 1);
    // Drawn: a line across the plot area at its time, its reading ringed.
    const double time = QDateTime(QDate(2025, 3, 14), QTime(10, 0, reading)).toMSecsSinceEpoch();
    QVERIFY(CursorOn(plot, time, 0.001 * (reading + 1)));
    // The pointer's readout comes and goes; the cursor's comes back.
    const QRectF area = PlotProbe::PlotArea(plot);
    const QPoint pointer = area.center().toPoint();
    QMouseEvent hover(QEvent::MouseMove, pointer, view->mapToGlobal(pointer), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(PlotProbe::View(plot)->viewport(), &hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QCOMPARE(PlotProbe::Text(plot, "Readout"), ReadoutOfReading(reading));
}

// Zoomed in, the view goes where the cursor goes.
void TestPlotWindow::theViewFollowsTheCursor() {
    QWidget *plot = OpenRecording(QStringLiteral("follow.csv"), Readings(60));
    QVERIFY(plot);
    QWidget *view = PlotProbe::View(plot);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(view, Qt::Key_Plus);
    const PlotRange zoomed = Shown(plot, Qt::Horizontal);
    const double first = QDateTime(QDate(2025, 3, 14), QTime(10, 0)).toMSecsSinceEpoch();
    const double last = first + 59000;
    QVERIFY(!zoomed.Contains(first) && !zoomed.Contains(last));
    QTest::keyClick(view, Qt::Key_End);
    const PlotRange atEnd = Shown(plot, Qt::Horizontal);
    QVERIFY(atEnd.Contains(last));
    COMPARE_MS(atEnd.Span(), zoomed.Span());
    // A screenful back shows what was just before.
    QTest::keyClick(view, Qt::Key_PageUp);
    QVERIFY(Shown(plot, Qt::Horizontal).high < atEnd.high);
    QVERIFY(CursorDrawn(plot));
    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(Shown(plot, Qt::Horizontal).Contains(first));
    QCOMPARE(PlotProbe::Text(plot, "Readout"), ReadoutOfReading(0));
}

// New readings come while the cursor sits on the last: it stays on its reading, the chart's name
// follows the count, and End takes it to the newest.
void TestPlotWindow::cursorStaysWhileThePlotGrows() {
    QWidget *plot = OpenRecording(QStringLiteral("grows.csv"), Readings(3));
    QVERIFY(plot);
    QWidget *view = PlotProbe::View(plot);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(PlotProbe::Text(plot, "Readout"), ReadoutOfReading(2));
    QFile file(Path("grows.csv"));
    QVERIFY(file.open(QIODevice::Append));
    const QByteArray more = Line(3, 0.004) + Line(4, 0.005, "V", " +");
    QCOMPARE(file.write(more), more.size());
    QVERIFY(file.flush());
    QTRY_COMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("5"));
    // The focused chart keeps its name while readings come, so that a screen reader does not
    // speak it at each one; the focus leaving brings it up to date.
    QVERIFY(view->hasFocus());
    QCOMPARE(ChartName(plot),
             QStringLiteral("Plot of the measurements, 3 readings, from 10:00:00 to 10:00:02"));
    view->clearFocus();
    QCOMPARE(ChartName(plot),
             QStringLiteral("Plot of the measurements, 5 readings, from 10:00:00 to 10:00:04"));
    view->setFocus();
    QCOMPARE(PlotProbe::Text(plot, "Readout"), ReadoutOfReading(2));
    QCOMPARE(ChartDescription(plot), ReadoutOfReading(2));
    const double third = QDateTime(QDate(2025, 3, 14), QTime(10, 0, 2)).toMSecsSinceEpoch();
    QTRY_VERIFY(CursorOn(plot, third, 0.003));
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(ChartDescription(plot), ReadoutOfReading(4));
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(ChartDescription(plot), ReadoutOfReading(3));
}

void TestPlotWindow::recordingGrowsWhileOpen() {
    QByteArray text = SeriesHeader + Line(0, 1) + Line(1, 2);
    text.replace("delay s: 1", "delay s: 2");
    QWidget *plot = OpenRecording(QStringLiteral("growing.csv"), text);
    QVERIFY(plot);
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("2"));
    // The series' delay paces the look at the file's size.
    QObject *follower = plot->findChild<QObject *>(QStringLiteral("RecordingFollower"));
    QVERIFY(follower);
    QCOMPARE(follower->property("pollInterval").toInt(), 2000);

    QFile file(Path("growing.csv"));
    QVERIFY(file.open(QIODevice::Append));
    const auto append = [&file](const QByteArray &bytes) {
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.flush());
    };
    // At "all", the view follows the new readings.
    append(Line(2, 3));
    QTRY_COMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("3"));
    const double third = QDateTime(QDate(2025, 3, 14), QTime(10, 0, 2)).toMSecsSinceEpoch();
    QVERIFY(Shown(plot, Qt::Horizontal).Contains(third));

    // Zoomed in, the view stays where it is; the count says how many are in view.
    const QRectF area = PlotProbe::PlotArea(plot);
    Wheel(plot, area.topLeft() + QPointF(1, 1), 3);
    const PlotRange zoomed = Shown(plot, Qt::Horizontal);
    const QString inView = PlotProbe::Text(plot, "count");
    QVERIFY2(inView.endsWith(QStringLiteral(" of 3")), qPrintable(inView));
    append(Line(60, 4));
    QTRY_COMPARE(PlotProbe::Text(plot, "count"), inView.chopped(1) + QStringLiteral("4"));
    QCOMPARE(Shown(plot, Qt::Horizontal), zoomed);

    // A line still being written waits for its end; then it counts.
    const QByteArray last = Line(61, 5);
    append(last.left(30));
    // The follower has read the half line, and kept it back.
    QTRY_COMPARE_WITH_TIMEOUT(follower->property("bytesRead").toLongLong(), file.size(), 20000);
    QCOMPARE(PlotProbe::Text(plot, "skipped"), QStringLiteral("0"));
    QCOMPARE(PlotProbe::Text(plot, "count"), inView.chopped(1) + QStringLiteral("4"));
    append(last.mid(30));
    QTRY_COMPARE(PlotProbe::Text(plot, "count"), inView.chopped(1) + QStringLiteral("5"));
    QCOMPARE(PlotProbe::Text(plot, "skipped"), QStringLiteral("0"));

    // Ctrl+0: all again, and following.
    QTest::keyClick(PlotProbe::View(plot), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("5"));
    append(Line(120, 6));
    const double latest = QDateTime(QDate(2025, 3, 14), QTime(10, 2)).toMSecsSinceEpoch();
    QTRY_VERIFY(Shown(plot, Qt::Horizontal).Contains(latest));
}

void TestPlotWindow::largeRecordingLoadsWhileTheWindowAnswers() {
    // About 2 MB: a few hundred kilobytes are read each turn of the event loop.
    QByteArray text = SeriesHeader;
    constexpr int Count = 25000;
    for (int i = 0; i < Count; ++i)
        text += Line(i, 1 + (i % 100) / 100.0);
    const QString path = Path("large.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    F().prompts.openPaths = {path};
    F().program->ListMenu().OpenRecording();
    QWidget *plot = PlotTitled(QStringLiteral("large.csv"));
    QVERIFY(plot);
    QObject *follower = plot->findChild<QObject *>(QStringLiteral("RecordingFollower"));
    QVERIFY(follower);
    // An event that comes while it loads (a D-Bus call, a signal, a repaint) is handled before
    // the whole file is read.
    qint64 readWhenAnswered = -1;
    QTimer::singleShot(0, plot,
                       [&] { readWhenAnswered = follower->property("bytesRead").toLongLong(); });
    QTRY_VERIFY(readWhenAnswered >= 0);
    QVERIFY2(readWhenAnswered < text.size(), QByteArray::number(readWhenAnswered));
    QTRY_COMPARE_WITH_TIMEOUT(follower->property("bytesRead").toLongLong(), qint64(text.size()),
                              60000);
    QTRY_COMPARE(PlotProbe::Text(plot, "count"), QString::number(Count));
}

void TestPlotWindow::recordingCutShortIsReadAgain() {
    QWidget *plot =
        OpenRecording(QStringLiteral("rewritten.csv"), SeriesHeader + Line(0, 1) + Line(1, 2));
    QVERIFY(plot);
    QCOMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1, 2}));
    // Written anew, shorter: what was read before is void.
    QFile file(Path("rewritten.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray text = SeriesHeader + Line(5, 7);
    QCOMPARE(file.write(text), text.size());
    file.close();
    QTRY_COMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({7}));
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("1"));
}

void TestPlotWindow::oneUnitAtATime() {
    QByteArray text = "time,seconds,line,value,unit,reading,mark\r\n";
    for (int i = 0; i < 3; ++i)
        text += Line(i, 1 + i);
    text += Line(3, 0.5, "mA") + Line(4, 0.25, "mA");
    QWidget *plot = OpenRecording(QStringLiteral("units.csv"), text);
    QVERIFY(plot);
    // The latest unit first, the others counted.
    auto *choice = plot->findChild<QComboBox *>(QStringLiteral("UnitChoice"));
    QVERIFY(choice->isVisible());
    QCOMPARE(choice->currentText(), QStringLiteral("mA"));
    QCOMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({0.5, 0.25}));
    QCOMPARE(PlotProbe::Text(plot, "NotShown"),
             QStringLiteral("3 readings in other units not shown"));
    QCOMPARE(PlotProbe::Text(plot, "mean"), QStringLiteral("375 \u00b5A"));
    QCOMPARE(PlotProbe::Axis(plot, Qt::Vertical)->titleText(), QStringLiteral("Value (\u00b5A)"));

    choice->activated(0);
    QCOMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1, 2, 3}));
    QCOMPARE(PlotProbe::Text(plot, "NotShown"),
             QStringLiteral("2 readings in other units not shown"));
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("3"));
}

void TestPlotWindow::windowPlacedAndRemembered() {
    F().program->ListMenu().ShowPlot();
    QWidget *listPlot = F().program->ListMenu().Plot();
    QVERIFY(QTest::qWaitForWindowExposed(listPlot));
    const QRect screen = listPlot->screen()->availableGeometry();
    QVERIFY(screen.contains(listPlot->frameGeometry()));
    // The window's Start/Stop and one-shot choice stay in reach.
    for (const char *name : {"BoutonRun", "OneShootOption"}) {
        const QWidget *control = F().Window().findChild<QWidget *>(QLatin1String(name));
        QVERIFY(control);
        QVERIFY2(!listPlot->frameGeometry().intersects(
                     QRect(control->mapToGlobal(QPoint(0, 0)), control->size())),
                 name);
    }

    // Where the user leaves a plot window, the next one opens.
    QWidget *plot = OpenRecording(QStringLiteral("place.csv"), Line(0, 1));
    QVERIFY(plot);
    QVERIFY(screen.contains(plot->frameGeometry()));
    // Not exactly over the list's plot.
    QVERIFY(plot->pos() != listPlot->pos());
    const QRect left(screen.topLeft() + QPoint(10, 20), QSize(600, 400));
    plot->setGeometry(left);
    listPlot->close();
    plot->close();
    QWidget *again = OpenRecording(QStringLiteral("place2.csv"), Line(0, 1));
    QVERIFY(again);
    QCOMPARE(again->geometry(), left);
}

void TestPlotWindow::missingLibrarySaid() {
    QString error;
    QVERIFY(!LoadPlotPlugin(Path("libnothing.so"), &error));
    QVERIFY(!error.isEmpty());
    // The program's own library is where the program looks.
    QVERIFY(QFileInfo::exists(PlotLibraryPath(QCoreApplication::applicationDirPath())));
}

QTEST_MAIN(TestPlotWindow)
// Under a dark theme the chart is dark with readable axes, not a white square.
void TestPlotWindow::chartFollowsADarkTheme() {
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QApplication::setPalette(DarkPalette());
    F().TakeOneShots({QStringLiteral("1.5 V")});
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    QVERIFY(plot);
    const QChart *chart = PlotProbe::View(plot)->chart();
    const QColor background = chart->backgroundBrush().color();
    QCOMPARE(background, DarkPalette().color(QPalette::Base));
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const QCategoryAxis *axis = PlotProbe::Axis(plot, orientation);
        QVERIFY(ContrastRatio(axis->labelsColor(), background) >= 4.5);
        QVERIFY(ContrastRatio(axis->titleBrush().color(), background) >= 4.5);
    }
    // Every line and mark stands out from the dark background as a graphic must.
    for (const char *name : {"Measurements", "Marked", "Maximum", "Minimum"})
        QVERIFY2(ContrastRatio(PlotProbe::Series(plot, name)->color(), background) >= 3.0, name);
}

void TestPlotWindow::theLegendNamesWhatIsDrawn_data() {
    QTest::addColumn<bool>("thresholds");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("thresholds off") << false << QStringList{"Measurements"};
    // One-shots are never marked.
    QTest::newRow("both on") << true << QStringList{"Measurements", "Maximum", "Minimum"};
}

void TestPlotWindow::theLegendNamesWhatIsDrawn() {
    QFETCH(bool, thresholds);
    QFETCH(QStringList, named);
    for (const auto &[check, entry, value] :
         {std::tuple{"CheckVMax", "ZValMax", "2"}, std::tuple{"CheckVMin", "ZValMin", "-2"}}) {
        F().Window().findChild<QLineEdit *>(QLatin1String(entry))->setText(QLatin1String(value));
        F().Window().findChild<QCheckBox *>(QLatin1String(check))->setChecked(thresholds);
    }
    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    QCOMPARE(QAccessible::queryAccessibleInterface(plot)->role(), QAccessible::Window);
    const QChart *chart = PlotProbe::View(plot)->chart();
    const auto shown = [&] {
        QStringList names;
        for (const QLegendMarker *marker : chart->legend()->markers())
            if (marker->isVisible())
                names << marker->label();
        return names;
    };
    QTRY_COMPARE(shown(), named);
}

// A legend entry shown after the first readings (the first marked reading of a series) is laid
// out with its name, as those shown from the start are.
void TestPlotWindow::aLegendEntryShownLaterIsNamed() {
    QWidget *plot =
        OpenRecording(QStringLiteral("legend.csv"), SeriesHeader + Line(0, 1) + Line(1, 1.5));
    QVERIFY(plot);
    const QGraphicsItem *legend = PlotProbe::View(plot)->chart()->legend();
    // The names the legend shows, each in a place of its own (one without room for its name
    // shows none).
    const auto named = [legend] {
        QStringList names;
        QList<QRectF> places;
        const std::function<void(const QGraphicsItem *)> look = [&](const QGraphicsItem *item) {
            const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
            if (text && item->isVisible() && !text->toPlainText().isEmpty()) {
                const QRectF place = text->sceneBoundingRect();
                for (const QRectF &other : std::as_const(places)) {
                    if (other.intersects(place))
                        names << QStringLiteral("(over another)");
                }
                names << text->toPlainText();
                places << place;
            }
            for (const QGraphicsItem *child : item->childItems())
                look(child);
        };
        look(legend);
        return names;
    };
    QTRY_COMPARE(named(), QStringList({"Measurements", "Maximum"}));
    QFile file(Path("legend.csv"));
    QVERIFY(file.open(QIODevice::Append));
    const QByteArray marked = Line(2, 3, "V", " +");
    QCOMPARE(file.write(marked), marked.size());
    QVERIFY(file.flush());
    QTRY_COMPARE(PlotProbe::Values(plot, "Marked"), QList<double>({3}));
    QTRY_COMPARE(named(), QStringList({"Measurements", "Marked", "Maximum"}));
}

#include "tst_plotwindow.moc"
