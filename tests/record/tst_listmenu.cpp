// The measurement list's context menu through the real program and the simulated instrument:
// opening it, Copy, Export CSV and the live plot with its statistics and saved pictures.
#include "PlotProbe.h"
#include "ProgramFixture.h"
#include "record/CsvText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Tab = QStringLiteral("\t");

} // namespace

// Each test gets its own program and simulated instrument from init and loses them in cleanup;
// only the temporary folder lives for the whole run, so the tests write their files into it under
// different names.
class TestListMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuOpens_data();
    void menuOpens();
    void copy_data();
    void copy();
    void exportReadsBack_data();
    void exportReadsBack();
    void exportToUnwritablePathSays();
    void plotOfSeriesWithMarks();
    void plotFollowsTheList();
    void pictureSaved_data();
    void pictureSaved();

private:
    ProgramFixture &F() { return *m_fixture; }
    QListWidget &List() { return F().Window().MeasurementList(); }
    void RunSeries(const QStringList &readings);

    // Rebuilt by init and reset in cleanup, so no list, plot or prompt answer carries over from
    // one test to the next.
    std::unique_ptr<ProgramFixture> m_fixture;
    // Shared by every test; a.csv, b.csv, plot.png and plot.svg do not collide, and the
    // missing/folder path is never created.
    QTemporaryDir m_folder;
};

void TestListMenu::init() {
    // The default locale is set before the program starts, so the values it shows and reads use
    // dots; exportReadsBack changes it, and cleanup puts it back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY(m_fixture->Start());
}

void TestListMenu::cleanup() {
    m_fixture.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A series 1 s apart; maximum 2 and minimum -2 marked.
void TestListMenu::RunSeries(const QStringList &readings) {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QString::number(readings.size()));
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZValMax")->setText(QStringLiteral("2"));
    F().Entry("ZValMin")->setText(QStringLiteral("-2"));
    F().Child<QCheckBox>("CheckVMax")->setChecked(true);
    F().Child<QCheckBox>("CheckVMin")->setChecked(true);
    F().simulator.QueueReadings(readings);
    F().ClickRun();
    // The timeout grows with the series: 5 readings give 10000 + 2000 × 5 = 20000 ms to see
    // AcqRunning fall back to 0.
    QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0),
                              10000 + 2000 * int(readings.size()));
}

void TestListMenu::menuOpens_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("empty");
    QTest::newRow("right click, empty list") << false << true;
    QTest::newRow("Menu key, list with lines") << true << false;
    QTest::newRow("Menu key, empty list") << true << true;
}

void TestListMenu::menuOpens() {
    QFETCH(bool, byKey);
    QFETCH(bool, empty);
    if (!empty)
        F().TakeOneShots({QStringLiteral("1.5 V")});
    // The window system turns the Menu key into a keyboard context-menu request to the
    // focused list, a right click into a mouse one on its viewport.
    const QPoint at(10, 10);
    // The same point serves as the local position and, mapped through the viewport, as the global
    // one where the menu opens.
    QContextMenuEvent event(byKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, at,
                            List().viewport()->mapToGlobal(at));
    // A keyboard request goes to the list itself, a mouse one to its viewport, as the window
    // system sends them.
    QApplication::sendEvent(byKey ? static_cast<QWidget *>(&List()) : List().viewport(), &event);
    QMenu &menu = F().program->ListMenu().Menu();
    QTRY_VERIFY(menu.isVisible());
    // By key, one Return takes the first item that can be taken; by mouse, nothing is taken.
    const QAction *ready = menu.activeAction();
    // With an empty list, Copy and Export CSV… are disabled, so the first item the keyboard can
    // take is Plot….
    QCOMPARE(ready ? ready->text() : QString(),
             byKey ? QString(empty ? "Plot…" : "Copy") : QString());
    QStringList texts;
    QList<bool> enabled;
    for (const QAction *action : menu.actions()) {
        texts << action->text();
        enabled << action->isEnabled();
    }
    // Closed before the checks, so a failing comparison doesn't leave the menu open.
    menu.close();
    QCOMPARE(texts, QStringList({"Copy", "Export CSV…", "Plot…", "Open recording…"}));
    // Copy and Export need lines in the list; Plot… and Open recording… are always offered.
    QCOMPARE(enabled, QList<bool>({!empty, !empty, true, true}));
}

void TestListMenu::copy_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("text");
    // Each copied line is the reading's value, a TAB and its row number; with no selection, every
    // row is copied.
    QTest::newRow("nothing selected: all") << QList<int>() << "1.5\t1\n2.5\t2\n3.5\t3\n";
    // Rows 2 and 0 are selected in that order, but the text follows the list: row 0 (1.5) first,
    // then row 2 (3.5).
    QTest::newRow("two selected, in list order") << QList<int>{2, 0} << "1.5\t1\n3.5\t3\n";
}

void TestListMenu::copy() {
    QFETCH(QList<int>, selected);
    QFETCH(QString, text);
    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V"), QStringLiteral("3.5 V")});
    for (const int row : selected)
        List().item(row)->setSelected(true);
    F().program->ListMenu().Copy();
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestListMenu::exportReadsBack_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<QString>("writtenName");
    QTest::newRow("dot locale") << QLocale(QLocale::English, QLocale::UnitedStates) << "a.csv"
                                << "a.csv";
    // Under the French locale, a name typed without a suffix gets .csv added.
    QTest::newRow("comma locale, no suffix typed")
        << QLocale(QLocale::French, QLocale::France) << "b"
        << "b.csv";
}

void TestListMenu::exportReadsBack() {
    QFETCH(QLocale, locale);
    QFETCH(QString, chosenName);
    QFETCH(QString, writtenName);
    QLocale::setDefault(locale);
    F().TakeOneShots({QStringLiteral("12.34 mV"), QStringLiteral("-1.5 KOhm"),
                      QStringLiteral(" O.L"), QStringLiteral("3.25 uA")});
    // The scripted save dialog answers with this path.
    F().prompts.savePaths = {m_folder.filePath(chosenName)};
    F().program->ListMenu().ExportCsv();
    QCOMPARE(F().prompts.shown.size(), 1);
    QCOMPARE(F().prompts.shown.first().kind, ShownPrompt::Kind::SaveFile);
    // Offered in the folder where lists are stored, under a name of its own.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(F().filesFolder.path()) +
                                "/measurements-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.csv$")
                 .match(F().prompts.shown.first().text)
                 .hasMatch(),
             qPrintable(F().prompts.shown.first().text));

    QFile file(m_folder.filePath(writtenName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("time,seconds,line,value,unit,reading,mark,list\r\n"));
    // Whatever the locale: dots in the values, the rows numbered, the list's own line quoted for
    // its TAB.
    const QList<RecordedReading> readings = ParseReadings(text, false);
    QCOMPARE(readings.size(), 4);
    // Values are stored in base units: 12.34 mV reads back as 0.01234 and -1.5 KOhm as -1500.
    QCOMPARE(*readings.at(0).value, 0.01234);
    QCOMPARE(*readings.at(1).value, -1500.0);
    // The overload has no value.
    QVERIFY(!readings.at(2).value);
    QCOMPARE(*readings.at(3).value, 0.00325);
    // 3.25 uA reads back as 0.00325 with the unit mA.
    QCOMPARE(readings.at(3).unit, QStringLiteral("mA"));
    QVERIFY(text.contains(",1,0.01234,V,12.34 mV,,"));
    QVERIFY(text.contains(",,, O.L,,") == false); // blanks at the start are kept by quoting
    // Row 3 is the overload: value and unit are empty, and the reading is quoted because it starts
    // with a blank.
    QVERIFY(text.contains(",3,,,\" O.L\",,"));
    QStringList lines;
    for (const RecordedReading &reading : readings) {
        lines << reading.listLine;
        // Rows are numbered from 1 in list order.
        QCOMPARE(reading.sequence, lines.size());
    }
    QCOMPARE(lines, F().ListLines());
    // Said where it went, as a store is.
    const StatusArea &status = F().Window().Status();
    // The status line gives only the file's name; its tooltip holds the full path.
    QCOMPARE(status.Lines().last(), QStringLiteral("Exported to ") + writtenName);
    QCOMPARE(status.LineToolTip(status.Lines().size() - 1), file.fileName());
}

void TestListMenu::exportToUnwritablePathSays() {
    F().TakeOneShots({QStringLiteral("1.5 V")});
    const QString path = m_folder.filePath(QStringLiteral("missing/folder/x.csv"));
    F().prompts.savePaths = {path};
    F().program->ListMenu().ExportCsv();
    const QStringList messages = F().prompts.Messages();
    QCOMPARE(messages.size(), 1);
    // The failure is shown as a single message naming the path that couldn't be written.
    QVERIFY2(messages.first().startsWith("Export CSV|Can't write the file : " + path + "\r"),
             qPrintable(messages.first()));
    QCOMPARE(F().prompts.shown.last().icon, PromptIcon::Critical);
}

void TestListMenu::plotOfSeriesWithMarks() {
    // The overload is left out of the plotted values, so 4 of the 5 readings are plotted; 2.5 is
    // above the maximum of 2 and -3.0 is below the minimum of -2, so both are marked.
    RunSeries({QStringLiteral("1.0 V"), QStringLiteral("2.5 V"), QStringLiteral(" O.L"),
               QStringLiteral("-3.0 V"), QStringLiteral("1.5 V")});
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    QVERIFY(plot);
    QTRY_VERIFY(plot->isVisible());

    QTRY_COMPARE(PlotProbe::Values(plot, "Measurements"), QList<double>({1.0, 2.5, -3.0, 1.5}));
    QCOMPARE(PlotProbe::Values(plot, "Marked"), QList<double>({2.5, -3.0}));
    // Wall-clock times, in order, about a second apart.
    const QList<QPointF> points = PlotProbe::Points(plot, "Measurements");
    // Times are in milliseconds; the first and last points are four readings apart, about 4000 ms,
    // and 3000 leaves room for timing.
    QVERIFY(points.last().x() - points.first().x() >= 3000);
    QCOMPARE(PlotProbe::Values(plot, "Maximum"), QList<double>({2.0, 2.0}));
    QCOMPARE(PlotProbe::Values(plot, "Minimum"), QList<double>({-2.0, -2.0}));

    // The mean is (1 + 2.5 − 3 + 1.5) / 4 = 0.5 V, shown as 500 mV. The squared deviations add up
    // to 0.25 + 4 + 12.25 + 1 = 17.5, and √(17.5 / 3) ≈ 2.42 V, so the deviation divides by count
    // − 1.
    const QList<QPair<QString, QString>> statistics = {
        {"count", "4"},          {"minimum", "-3 V"}, {"maximum", "2.5 V"}, {"mean", "500 mV"},
        {"deviation", "2.42 V"}, {"above", "1"},      {"below", "1"},       {"overloads", "1"}};
    for (const auto &[name, text] : statistics)
        QCOMPARE(PlotProbe::Text(plot, name), text);

    // Unchecking a threshold box takes its line away (the window reads the boxes when it
    // becomes active again).
    F().Child<QCheckBox>("CheckVMax")->setChecked(false);
    // The main window is activated first, so the plot really becomes active again and reads the
    // threshold boxes.
    F().Window().activateWindow();
    plot->activateWindow();
    QTRY_VERIFY(PlotProbe::Points(plot, "Maximum").isEmpty());
}

void TestListMenu::plotFollowsTheList() {
    // The plot is open before any reading is taken, so the points must arrive as the list grows.
    F().program->ListMenu().ShowPlot();
    QWidget *plot = F().program->ListMenu().Plot();
    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});
    QTRY_COMPARE(PlotProbe::Points(plot, "Measurements").size(), 2);
    // The mean of 1.5 V and 2.5 V is 2 V.
    QTRY_COMPARE(PlotProbe::Text(plot, "mean"), QStringLiteral("2 V"));
    // Deleting the set empties the plot.
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    // The Yes is queued only just before re-checking, the switch whose question deletes the set.
    F().prompts.answers = {PromptAnswer::Yes};
    F().Child<QCheckBox>("OneShootOption")->setChecked(true);
    QTRY_VERIFY(PlotProbe::Points(plot, "Measurements").isEmpty());
    QCOMPARE(PlotProbe::Text(plot, "count"), QStringLiteral("0"));
}

void TestListMenu::pictureSaved_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PNG") << "png" << QByteArray("\x89PNG");
    QTest::newRow("SVG") << "svg" << QByteArray("<?xml");
}

void TestListMenu::pictureSaved() {
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});
    F().program->ListMenu().ShowPlot();
    // The path is given without a suffix; the saved file gets .png or .svg from the format chosen.
    const QString path = m_folder.filePath(QStringLiteral("plot"));
    F().prompts.savePaths = {path};
    F().program->ListMenu()
        .Plot()
        ->findChild<QAction *>(format == "png" ? "SavePngAction" : "SaveSvgAction")
        ->trigger();
    QFile file(path + '.' + format);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(start));
    // A successful save shows no message.
    QVERIFY(F().prompts.Messages().isEmpty());
}

QTEST_MAIN(TestListMenu)
#include "tst_listmenu.moc"
