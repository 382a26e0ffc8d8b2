/*
 * Exercises the program's acquisition through a ProgramFixture and its simulated instrument:
 * one-shot readings, timed series, threshold marks, DDE callers and the switch between the two
 * modes. Each test gets a fresh fixture from init and loses it in cleanup, so no list, prompt
 * queue or port state passes from one test to the next. A test queues the simulator's replies,
 * sets entries and check boxes, clicks the run button, then compares list lines (value, tab, index
 * or time and an optional mark), status lines, prompts shown and the port handle. Series tests
 * wait for AcqRunning to fall back to 0. DDE cases set DdeActive to -1 only around the call, as a
 * DDE command would.
 */
#include "PostedEvents.h"
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"
#include "acquisition/Acquisition.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Expected prompts in the form prompts.Messages() yields: the title, a bar, then the text. This
// one is asked before a series replaces a list that is not empty.
const QString EraseForSeries =
    QStringLiteral("Starting measurements|This action cause the erasing of the current set.");
// Asked when the one-shot box is checked while the list holds series lines.
const QString EraseForOneShot =
    QStringLiteral("One-shot acquisition|This action cause the erasing of the current set.");
// Asked, with Yes and No, when the one-shot box is checked again over one-shot lines.
const QString DeleteOneShots =
    QStringLiteral("One-shot acquisition|Do you wish to delete the current set ?");
// Asked when a series reading reaches a threshold and the action selected is the one at index 1.
const QString ThresholdQuestion =
    QStringLiteral("Measurements thresholds|Minimum or maximum value overflow.");
// Shown as a critical message whenever a series reading fails, whether from a hang-up or a reply
// time-out.
const QString ReadingFailed =
    QStringLiteral("Delay between two successive measures|Check whether the value isn't too low.");
// Separates the value from its index, or from its time and mark, in every list line.
const QString Tab = QStringLiteral("\t");
// Status line expected when the simulator hangs up; a reply time-out must not produce it.
const QString ConnectionLost = QStringLiteral("Connection to the instrument lost");

} // namespace

// Each slot below runs once per data row, between init and cleanup, against a new program
// instance.
class TestAcquisition : public QObject {
    Q_OBJECT
private slots:
    // US English makes the expected decimal point a dot; seriesUnderCommaLocale is the one test
    // that switches to German.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    // The fixture goes first, then the locale is reset, so a German default set by one test does
    // not reach the next.
    void cleanup() {
        m_fixture.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // One-shot tests: the list index is the line count plus one, and the DDE item receives the
    // value or an error text.
    void oneShotLinesNumberedFromListCount();
    void oneShotOverloadKeepsPreviousUnit();
    void oneShotUnderDdeWithoutPortAnswersErr02();
    void oneShotOnFullListAddsNothing();
    void oneShotOnFullListUnderDde();
    void ddeOneShotLeavesTheEntryBeingEdited_data();
    void ddeOneShotLeavesTheEntryBeingEdited();
    void readingsBeyondDoubleKeepTheirText_data();
    void readingsBeyondDoubleKeepTheirText();
    void lostConnectionIsSaid_data();
    void lostConnectionIsSaid();

    // Series tests: delay of 1 s, thresholds of plus and minus 10, and a list that the first
    // reading replaces.
    void seriesReplacesListWithNominalTimesAndMarks();
    void seriesOfOne();
    void seriesUnderCommaLocale();
    void seriesStartCancelledKeepsList();
    void seriesStoppedByUser();
    void firstReadingFailsKeepsOldList();
    void laterReadingFailsKeepsLinesTaken();
    void tickDueDuringFailureMessageIsDropped();
    void marksWithoutQuestion_data();
    void marksWithoutQuestion();
    void marksInSinglePrecision_data();
    void marksInSinglePrecision();
    void readingTimeOutEndsSeriesAfterItsMessage();
    void thresholdMark_data();
    void thresholdMark();
    void toStopCancelEndsSeries();
    void toStopOkWaitsFullInterval();
    void toStopOkOnLastReadingEnds();
    void overloadInSeriesIsUnmarked();
    void seriesEndedWhileQuestionOpenStaysEnded();
    void badCountAtStartClosesPort();
    void thresholdThatDoesNotConvertStopsStart();
    void longDelaySetsInterval();

    // Mode switch tests: only a switch to one-shot asks before the list is cleared.
    void switchToSeriesNeverAsks();
    void switchToOneShotOverSeries_data();
    void switchToOneShotOverSeries();
    void switchToOneShotOverOneShots_data();
    void switchToOneShotOverOneShots();

private:
    // Dereferences the fixture created in init. It is valid only inside a test, since cleanup
    // resets it.
    ProgramFixture &F() { return *m_fixture; }
    // The flags the tests read and write directly: AcqRunning (-1 while a series runs),
    // ListNotSaved, the thresholds and DelaySeconds.
    AcquisitionState &State() { return m_fixture->program->AcquisitionFlags(); }
    // Series mode with the given count and delay 1 s; thresholds max 10 and min -10 enabled.
    void PrepareSeries(int count, int action = 0);
    // Polls AcqRunning until it is 0, so the event loop keeps running and delivers the series
    // ticks. The default of 20 s means a limit of 20000 ms.
    void WaitSeriesEnd(int seconds = 20);
    // The last lines status lines joined by a bar. For example, with six status lines and lines =
    // 4, mid starts at 2.
    QString StatusTail(int lines);

    // Created anew in init and released in cleanup.
    std::unique_ptr<ProgramFixture> m_fixture;
};

// A fixture that fails to start fails the test here, before its body has run.
void TestAcquisition::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY(m_fixture->Start());
}

// Unchecking OneShootOption puts the program into series mode. Action 0 is treated as marking
// only, 1 asks the threshold question, and -1 is tested as no selection.
void TestAcquisition::PrepareSeries(int count, int action) {
    // Unchecking never asks, as switchToSeriesNeverAsks checks, so this step shows no prompt of
    // its own.
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QString::number(count));
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZValMax")->setText(QStringLiteral("10"));
    F().Entry("ZValMin")->setText(QStringLiteral("-10"));
    F().Child<QCheckBox>("CheckVMax")->setChecked(true);
    F().Child<QCheckBox>("CheckVMin")->setChecked(true);
    F().Child<QComboBox>("ChoixAction")->setCurrentIndex(action);
}

void TestAcquisition::WaitSeriesEnd(int seconds) {
    QTRY_COMPARE_WITH_TIMEOUT(State().AcqRunning, qint16(0), seconds * 1000);
}

QString TestAcquisition::StatusTail(int lines) {
    return F().Window().StatusLines().mid(F().Window().StatusLines().size() - lines).join('|');
}

void TestAcquisition::oneShotLinesNumberedFromListCount() {
    for (const char *line : {"1\t1", "2\t2", "3\t3"})
        F().Window().AppendListLine(QLatin1String(line));
    F().simulator.QueueReadings({QStringLiteral("12.34 mV")});

    F().ClickRun();

    // 12.34 mV is scaled to 0.01234 V, and the index is 3 existing lines plus 1, which gives 4.
    QCOMPARE(F().ListLines().last(), "0.01234" + Tab + "4");
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V)"));
    QCOMPARE(State().ListNotSaved, qint16(-1));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("0.01234"));
    QCOMPARE(F().RunCaption(), QStringLiteral("Start one measure"));
    // Status lines from the third one on: the one-shot runs from instrument check to Ready.
    QCOMPARE(F().Window().StatusLines().mid(2),
             QStringList({"Instrument present", "Acquisition in progress..", "Acquisition is over",
                          "Ready"}));
    // A one-shot opens the port only for its reading: the handle is back to -1 afterward.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(F().Entry("ZValMax")->isEnabled());
    QVERIFY(F().prompts.shown.isEmpty());
}

// The overload text is listed as the instrument sent it, leading spaces included. Having no unit,
// it leaves the title on the unit of the reading before it.
void TestAcquisition::oneShotOverloadKeepsPreviousUnit() {
    F().simulator.QueueReadings({QStringLiteral("-3.2 mA"), QStringLiteral("  O.L")});
    F().ClickRun();
    F().ClickRun();
    // Unlike mV in the first test, mA is not rescaled: -3.2 mA stays -3.2.
    QCOMPARE(F().ListLines(), QStringList({"-3.2" + Tab + "1", "  O.L" + Tab + "2"}));
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (mA)"));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("  O.L"));
}

// A port name with no device behind it makes the reading fail before any reply. A DDE caller gets
// ERR 02 instead of a message box.
void TestAcquisition::oneShotUnderDdeWithoutPortAnswersErr02() {
    F().Child<QComboBox>("ComboComx")->setEditText(QStringLiteral("/nonexistent/tty"));
    F().program->DdeFlags().DdeActive = -1;
    F().program->AcquisitionModule().OneShotMeasure();
    F().program->DdeFlags().DdeActive = 0;
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("ERR 02"));
    QVERIFY(F().ListLines().isEmpty());
    QVERIFY(F().prompts.shown.isEmpty());
}

// The list is filled to MaxListLines, and ListNotSaved is set to 0 so the test can see that a
// refused reading leaves it unchanged.
void TestAcquisition::oneShotOnFullListAddsNothing() {
    for (int line = 1; line <= Acquisition::MaxListLines; ++line)
        F().Window().AppendListLine(QStringLiteral("1\t%1").arg(line));
    State().ListNotSaved = 0;

    F().ClickRun();

    QCOMPARE(F().Window().ListCount(), Acquisition::MaxListLines);
    QCOMPARE(F().prompts.shown.size(), 1);
    QCOMPARE(F().prompts.shown.first().icon, PromptIcon::Warning);
    QCOMPARE(F().prompts.shown.first().title, QStringLiteral("One-shot acquisition"));
    QVERIFY(F().prompts.shown.first().text.contains(QLatin1String("full")));
    // The fullness check comes before the port is opened, so the simulator receives no command at
    // all.
    QVERIFY(F().simulator.Commands().isEmpty()); // the port was not touched
    QCOMPARE(State().ListNotSaved, qint16(0));
    QCOMPARE(F().Window().StatusLines(), QStringList{"Ready"});
}

// The same full list, but under DDE the refusal goes to the DDE item as ERR 02 and no prompt is
// shown.
void TestAcquisition::oneShotOnFullListUnderDde() {
    for (int line = 1; line <= Acquisition::MaxListLines; ++line)
        F().Window().AppendListLine(QStringLiteral("1\t%1").arg(line));
    F().program->DdeFlags().DdeActive = -1;
    F().program->AcquisitionModule().OneShotMeasure();
    F().program->DdeFlags().DdeActive = 0;
    QCOMPARE(F().Window().ListCount(), Acquisition::MaxListLines);
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("ERR 02"));
    QVERIFY(F().prompts.shown.isEmpty());
    QVERIFY(F().simulator.Commands().isEmpty());
}

// Each row leaves an entry holding text that the checks made at series start would rewrite or
// refuse, or a minimum above the maximum. A one-shot under DDE must not run those checks.
void TestAcquisition::ddeOneShotLeavesTheEntryBeingEdited_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("count that a check would rewrite") << "ZCompteMesures"
                                                      << "12.5";
    QTest::newRow("count that a check would refuse") << "ZCompteMesures"
                                                     << "abc";
    QTest::newRow("delay that a check would refuse") << "ZTemps2Mesures"
                                                     << "0";
    QTest::newRow("minimum above the maximum") << "ZValMin"
                                               << "20";
}

// Ctrl+A selects the entry's text, so the typed text replaces it. Focus is awaited with QTRY
// because it moves through events.
void TestAcquisition::ddeOneShotLeavesTheEntryBeingEdited() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QLineEdit *entry = F().Entry(box.toLatin1().constData());
    entry->setFocus();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(entry, text);
    QCOMPARE(entry->text(), text);

    // As a DDE command runs it: the controls are locked and unlocked around the reading.
    F().simulator.QueueReadings({QStringLiteral("1.2345 V")});
    F().program->DdeFlags().DdeActive = -1;
    F().program->AcquisitionModule().OneShotMeasure();
    F().program->DdeFlags().DdeActive = 0;

    QCOMPARE(F().ListLines(), QStringList{"1.2345" + Tab + "1"});
    QVERIFY(F().prompts.shown.isEmpty());
    // The entry keeps its text and its focus after the controls are locked and unlocked around the
    // reading.
    QCOMPARE(entry->text(), text);
    QTRY_VERIFY(entry->hasFocus());
}

// Values that overflow a double. 1e308 overflows only after KOhm scales it by 1000, which gives
// 1e311. The last row is 400 nines in mV.
void TestAcquisition::readingsBeyondDoubleKeepTheirText_data() {
    QTest::addColumn<QString>("reading");
    QTest::newRow("beyond double") << "1e400 V";
    QTest::newRow("beyond double, negative") << "-1e400 V";
    QTest::newRow("beyond double once scaled") << "1e308 KOhm";
    QTest::newRow("beyond double, no unit") << "1e400";
    QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) + " mV";
}

// Such a reading is kept as text, both in the one-shot list and in the DDE item.
void TestAcquisition::readingsBeyondDoubleKeepTheirText() {
    QFETCH(QString, reading);
    // As a one-shot: the reading itself goes to the list and to the DDE item.
    F().simulator.QueueReadings({reading});
    F().ClickRun();
    QCOMPARE(F().ListLines(), QStringList{reading + Tab + "1"});
    QCOMPARE(F().Window().DdeItemText(), reading);

    // In a series with both thresholds on and "To stop": neither 0 nor a mark, no question.
    PrepareSeries(1, 1);
    F().simulator.QueueReadings({reading});
    F().ClickRun();
    WaitSeriesEnd();
    QCOMPARE(F().ListLines(), QStringList{reading + Tab + "0"});
    QCOMPARE(F().prompts.Messages(), QStringList{EraseForSeries});
}

// A lost connection leaves the DDE item at READY after a plain one-shot, at ERR 02 for a DDE
// client, and at BUSY in series mode. Only the series row shows a message.
void TestAcquisition::lostConnectionIsSaid_data() {
    QTest::addColumn<bool>("series");
    QTest::addColumn<bool>("dde");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("ddeText");
    QTest::newRow("one-shot") << false << false << QStringList() << "READY";
    QTest::newRow("one-shot for a DDE client") << false << true << QStringList() << "ERR 02";
    QTest::newRow("series") << true << false << QStringList{ReadingFailed} << "BUSY";
}

// Every row expects the same status sequence, an empty list and a closed port. Only the messages
// and the DDE text differ.
void TestAcquisition::lostConnectionIsSaid() {
    QFETCH(bool, series);
    QFETCH(bool, dde);
    QFETCH(QStringList, messages);
    QFETCH(QString, ddeText);
    if (series)
        PrepareSeries(3);
    F().simulator.SetHangupAfter(1); // answers "I?", hangs up in the reply to "S?"
    // The DDE flag is on only for the click, as a DDE command would set it.
    F().program->DdeFlags().DdeActive = dde ? -1 : 0;
    F().ClickRun();
    F().program->DdeFlags().DdeActive = 0;
    WaitSeriesEnd();
    QVERIFY(F().simulator.HasHungUp());
    QCOMPARE(StatusTail(4),
             "Acquisition in progress..|" + ConnectionLost + "|Acquisition is over|Ready");
    QCOMPARE(F().prompts.Messages(), messages);
    QCOMPARE(F().Window().DdeItemText(), ddeText);
    QVERIFY(F().ListLines().isEmpty());
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

// Two old lines must be replaced, not extended. In series mode the DDE item already reads BUSY
// before the start.
void TestAcquisition::seriesReplacesListWithNominalTimesAndMarks() {
    F().Window().AppendListLine(QStringLiteral("7\t1"));
    F().Window().AppendListLine(QStringLiteral("8\t2"));
    PrepareSeries(4);
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("BUSY"));
    // With thresholds of plus and minus 10: 5 gets no mark, 10 equals the maximum (+), -10 equals
    // the minimum (-), and -12.5 lies below the minimum (-).
    F().simulator.QueueReadings({QStringLiteral("5 V"), QStringLiteral("10 V"),
                                 QStringLiteral("-10 V"), QStringLiteral("-12.5 V")});

    F().ClickRun();
    // While the series runs, the entries are locked but the run button stays enabled so the series
    // can be stopped.
    QCOMPARE(State().AcqRunning, qint16(-1));
    QCOMPARE(F().RunCaption(), QStringLiteral("Stop measures"));
    QVERIFY(!F().Entry("ZValMax")->isEnabled());
    QVERIFY(F().Child<QPushButton>("BoutonRun")->isEnabled());
    QVERIFY(F().program->SerialPort().ComHandle >= 0);
    // The first reading replaced the list at once.
    QCOMPARE(F().ListLines(), QStringList{"5" + Tab + "0"});
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V, s)"));

    WaitSeriesEnd();
    // The second column holds the nominal times 0, 1, 2 and 3 s from the 1 s delay, not the times
    // the readings were actually taken.
    QCOMPARE(F().ListLines(), QStringList({"5" + Tab + "0", "10" + Tab + "1 +", "-10" + Tab + "2 -",
                                           "-12.5" + Tab + "3 -"}));
    // The erase question is asked once, at the start, because the list held two lines.
    QCOMPARE(F().prompts.Messages(), QStringList{EraseForSeries});
    QCOMPARE(State().ListNotSaved, qint16(-1));
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QCOMPARE(StatusTail(2), QStringLiteral("Acquisition is over|Ready"));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(F().Entry("ZValMax")->isEnabled());
    QVERIFY(!F().Window().TimerAcq().isActive());
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("BUSY")); // series values never go there

    // The pace, in generous bounds: about one reading a second.
    const auto times = F().ReadingTimes();
    QCOMPARE(times.size(), 4);
    for (int k = 1; k < times.size(); ++k) {
        QVERIFY(times[k] - times[k - 1] > 800ms);
        QVERIFY(times[k] - times[k - 1] < 2500ms);
    }
}

// 2.5 KOhm becomes 2500 Ohm, above the maximum of 10, so it is marked +. A series of one ends
// within the click itself, so AcqRunning is already 0.
void TestAcquisition::seriesOfOne() {
    PrepareSeries(1);
    F().simulator.QueueReadings({QStringLiteral("2.5 KOhm")});
    F().ClickRun();
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().ListLines(), QStringList{"2500" + Tab + "0 +"});
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (Ohm, s)"));
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QCOMPARE(StatusTail(2), QStringLiteral("Acquisition is over|Ready"));
    // The list was empty, so no erase question is asked.
    QVERIFY(F().prompts.shown.isEmpty()); // empty list: no erase question
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

// Under German, the maximum is typed as 10,25 and the values are listed with a comma. 10.5 V lies
// above 10.25, and 10250 mV scales to 10.25 V, equal to the maximum, so both are marked +.
void TestAcquisition::seriesUnderCommaLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PrepareSeries(2);
    F().Entry("ZValMax")->setText(QStringLiteral("10,25"));
    F().simulator.QueueReadings({QStringLiteral("10.5 V"), QStringLiteral("10250 mV")});
    F().ClickRun();
    WaitSeriesEnd();
    // Values written and read back with the comma; the thresholds taken with it too.
    QCOMPARE(F().ListLines(), QStringList({"10,5" + Tab + "0 +", "10,25" + Tab + "1 +"}));
}

// Cancel on the erase question leaves the list, the port and the caption as they were, and no
// reading is taken.
void TestAcquisition::seriesStartCancelledKeepsList() {
    F().Window().AppendListLine(QStringLiteral("7\t1"));
    PrepareSeries(3);
    F().prompts.answers = {PromptAnswer::Cancel};
    F().ClickRun();
    QCOMPARE(F().prompts.Messages(), QStringList{EraseForSeries});
    QCOMPARE(F().prompts.shown.first().buttons, PromptButtons::OkCancel);
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().ListLines(), QStringList{"7" + Tab + "1"});
    QCOMPARE(F().Window().StatusLines().last(), QStringLiteral("Ready"));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(F().ReadingTimes().isEmpty());
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
}

// A series of 100 is stopped by a second click once two lines are in; up to 5 s is allowed for
// those two.
void TestAcquisition::seriesStoppedByUser() {
    PrepareSeries(100);
    F().ClickRun();
    QTRY_COMPARE_WITH_TIMEOUT(F().Window().ListCount(), 2, 5000);
    F().ClickRun();
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().Window().ListCount(), 2);
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QCOMPARE(StatusTail(2), QStringLiteral("Acquisition is over|Ready"));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    // No tick after the stop: every command sent has been answered, what was queued has run,
    // and the timer that paces the slots is off. The simulator's thread may be slow to say so
    // on a loaded machine under the sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(F().simulator.Idle(), 30000);
    QVERIFY(PostedEventsDelivered());
    QVERIFY(!F().Window().TimerAcq().isActive());
    QCOMPARE(F().Window().ListCount(), 2);
    QCOMPARE(F().ReadingTimes().size(), 2);
}

// The hang-up comes on the first reading. Since only the first reading replaces the list, the old
// line survives behind the erase question and the critical message.
void TestAcquisition::firstReadingFailsKeepsOldList() {
    F().Window().AppendListLine(QStringLiteral("7\t1"));
    PrepareSeries(3);
    F().simulator.SetHangupAfter(1); // answers "I?", hangs up in the reply to "S?"
    F().ClickRun();
    QCOMPARE(F().prompts.Messages(), QStringList({EraseForSeries, ReadingFailed}));
    QCOMPARE(F().prompts.shown.last().icon, PromptIcon::Critical);
    QCOMPARE(F().ListLines(), QStringList{"7" + Tab + "1"});
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(StatusTail(2), QStringLiteral("Acquisition is over|Ready"));
}

// Hang-up after 3 replies: the identity and two readings are answered, and the third reading
// fails. So lines at times 0 and 1 remain, with a single failure message.
void TestAcquisition::laterReadingFailsKeepsLinesTaken() {
    PrepareSeries(5);
    F().simulator.QueueReadings({QStringLiteral("1 V"), QStringLiteral("2 V")});
    F().simulator.SetHangupAfter(3);
    F().ClickRun();
    WaitSeriesEnd();
    QCOMPARE(F().ListLines(), QStringList({"1" + Tab + "0", "2" + Tab + "1"}));
    QCOMPARE(F().prompts.Messages(), QStringList{ReadingFailed});
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

// The message handler waits 1500 ms, longer than the 1 s delay, while the timer is still active.
// Even so, no reading follows the failure: two lines stay and the timer ends off.
void TestAcquisition::tickDueDuringFailureMessageIsDropped() {
    PrepareSeries(5);
    F().simulator.SetHangupAfter(3);
    bool timerEnabledWhileOpen = false;
    F().prompts.whileOpen = [&](const ShownPrompt &) {
        timerEnabledWhileOpen = F().Window().TimerAcq().isActive();
        // Longer than the delay: the next tick falls due while the message is open.
        QTest::qWait(1500);
    };
    F().ClickRun();
    WaitSeriesEnd();
    QVERIFY(timerEnabledWhileOpen);
    QCOMPARE(F().prompts.Messages(), QStringList{ReadingFailed});
    QCOMPARE(F().Window().ListCount(), 2);
    QVERIFY(!F().Window().TimerAcq().isActive());
}

// Both rows mark without asking: action 0, and no selection at all.
void TestAcquisition::marksWithoutQuestion_data() {
    QTest::addColumn<int>("action");
    QTest::newRow("To mark") << 0;
    QTest::newRow("nothing selected") << -1;
}

void TestAcquisition::marksWithoutQuestion() {
    QFETCH(int, action);
    PrepareSeries(2, action);
    // Checks that the combo really holds the index, including -1 for no selection.
    QCOMPARE(F().Window().ActionIndex(), action);
    F().simulator.QueueReadings({QStringLiteral("11 V"), QStringLiteral("-11 V")});
    F().ClickRun();
    WaitSeriesEnd();
    // 11 lies above the maximum of 10 and -11 below the minimum of -10, so both are marked, with
    // no question asked.
    QCOMPARE(F().ListLines(), QStringList({"11" + Tab + "0 +", "-11" + Tab + "1 -"}));
    QVERIFY(F().prompts.shown.isEmpty());
}

void TestAcquisition::marksInSinglePrecision_data() {
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("marks");
    // Within a float's step of 0.1, on either side: beyond it in double, at it in single
    // precision (tst_cli gives the command line's log the same rows).
    QTest::newRow("just below the maximum")
        << "0.1"
        << "-10" << QStringList{"0.0999999999 V", "0.0999 V"} << QStringList{"0 +", "1"};
    QTest::newRow("just above the minimum")
        << "10"
        << "0.1" << QStringList{"0.1000000001 V", "0.1001 V"} << QStringList{"0 -", "1"};
}

// The series count is taken from the row's readings. The thresholds set by PrepareSeries are then
// overwritten with the row's values.
void TestAcquisition::marksInSinglePrecision() {
    QFETCH(QString, maximum);
    QFETCH(QString, minimum);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, marks);
    PrepareSeries(int(readings.size()));
    F().Entry("ZValMax")->setText(maximum);
    F().Entry("ZValMin")->setText(minimum);
    F().simulator.QueueReadings(readings);
    F().ClickRun();
    WaitSeriesEnd();
    QStringList taken;
    for (const QString &line : F().ListLines())
        taken << line.section(Tab, 1);
    QCOMPARE(taken, marks);
    QVERIFY(F().prompts.shown.isEmpty());
}

// The reply time-out is shortened so the unterminated reading fails quickly. The time-out message
// comes first, then the reading failure.
void TestAcquisition::readingTimeOutEndsSeriesAfterItsMessage() {
    PrepareSeries(3);
    F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
    // The identity in full, then a reading that never ends with DC1.
    F().simulator.QueueRawReplies({QByteArray("KV5270\x11"), QByteArray("12 V")});
    F().ClickRun();
    QCOMPARE(F().prompts.Messages(),
             QStringList({"Communications|Response time-out occurs", ReadingFailed}));
    // A silent instrument is not a lost connection.
    QVERIFY(!F().Window().StatusLines().contains(ConnectionLost));
    QVERIFY(F().ListLines().isEmpty());
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

// Thresholds are floats, as stored in the state. When both are on and the value lies between max
// and min, as with 3 against 1 and 5, the + mark is the one taken.
void TestAcquisition::thresholdMark_data() {
    QTest::addColumn<bool>("maxOn");
    QTest::addColumn<bool>("minOn");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mark");
    QTest::newRow("equal to max") << true << true << 10.0f << -10.0f << 10.0 << " +";
    QTest::newRow("equal to min") << true << true << 10.0f << -10.0f << -10.0 << " -";
    QTest::newRow("between") << true << true << 10.0f << -10.0f << 0.0 << "";
    QTest::newRow("max off") << false << true << 10.0f << -10.0f << 50.0 << "";
    QTest::newRow("min off") << true << false << 10.0f << -10.0f << -50.0 << "";
    QTest::newRow("max not above min: plus wins") << true << true << 1.0f << 5.0f << 3.0 << " +";
    // The list's value reaches the threshold once both went through single precision.
    QTest::newRow("0.1 at max 0.1") << true << false << 0.1f << 0.0f << double(0.1f) << " +";
    QTest::newRow("0.1 at min 0.1, rounded to single")
        << false << true << 1.0f << 0.1f << 0.1 << " -";
    // Within a float's step of the threshold: beyond it in double, at it in single precision.
    QTest::newRow("just below max 0.1") << true << false << 0.1f << 0.0f << 0.0999999999 << " +";
    QTest::newRow("just above min 0.1") << false << true << 1.0f << 0.1f << 0.1000000001 << " -";
    // -1e39 lies outside the float range, yet it is still compared as below a minimum of -1 and
    // marked -.
    QTest::newRow("beyond single range below min")
        << false << true << 0.0f << -1.0f << -1e39 << " -";
}

// The check boxes and the state's thresholds are set directly, then ThresholdMark is called with
// no series running.
void TestAcquisition::thresholdMark() {
    QFETCH(bool, maxOn);
    QFETCH(bool, minOn);
    QFETCH(float, maximum);
    QFETCH(float, minimum);
    QFETCH(double, value);
    QFETCH(QString, mark);
    F().Child<QCheckBox>("CheckVMax")->setChecked(maxOn);
    F().Child<QCheckBox>("CheckVMin")->setChecked(minOn);
    State().ThresholdMax = maximum;
    State().ThresholdMin = minimum;
    QCOMPARE(F().program->AcquisitionModule().ThresholdMark(value), mark);
}

// With the action at index 1, 12 V above the maximum asks the question. Cancel ends the series
// with both lines kept and the port closed.
void TestAcquisition::toStopCancelEndsSeries() {
    PrepareSeries(5, 1);
    F().simulator.QueueReadings({QStringLiteral("5 V"), QStringLiteral("12 V")});
    F().prompts.answers = {PromptAnswer::Cancel};
    F().ClickRun();
    WaitSeriesEnd();
    QCOMPARE(F().ListLines(), QStringList({"5" + Tab + "0", "12" + Tab + "1 +"}));
    QCOMPARE(F().prompts.Messages(), QStringList{ThresholdQuestion});
    QCOMPARE(F().prompts.shown.first().buttons, PromptButtons::OkCancel);
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(StatusTail(2), QStringLiteral("Acquisition is over|Ready"));
}

// The handler waits 400 ms and records whether the timer was active. The -12 V reading asks the
// question, and the expected answer holds the next reading back.
void TestAcquisition::toStopOkWaitsFullInterval() {
    PrepareSeries(3, 1);
    F().simulator.QueueReadings(
        {QStringLiteral("5 V"), QStringLiteral("-12 V"), QStringLiteral("6 V")});
    bool timerEnabledWhileOpen = true;
    F().prompts.whileOpen = [&](const ShownPrompt &) {
        timerEnabledWhileOpen = F().Window().TimerAcq().isActive();
        QTest::qWait(400);
    };
    F().ClickRun();
    WaitSeriesEnd();
    // The timer is stopped while the question is open.
    QVERIFY(!timerEnabledWhileOpen);
    QCOMPARE(F().ListLines(), QStringList({"5" + Tab + "0", "-12" + Tab + "1 -", "6" + Tab + "2"}));
    QCOMPARE(F().prompts.Messages(), QStringList{ThresholdQuestion});
    // A full interval from the answer, not from the marked reading's slot.
    const auto times = F().ReadingTimes();
    QCOMPARE(times.size(), 3);
    // The answer comes at least 400 ms after the marked reading, then a full 1 s follows. That
    // makes at least 1400 ms, checked against 1250 ms.
    QVERIFY(times[2] - times[1] > 1250ms);
}

// A question on the last reading of the series still ends the series, with the timer off and the
// port closed.
void TestAcquisition::toStopOkOnLastReadingEnds() {
    PrepareSeries(2, 1);
    F().simulator.QueueReadings({QStringLiteral("5 V"), QStringLiteral("50 V")});
    F().ClickRun();
    WaitSeriesEnd();
    QCOMPARE(F().ListLines().size(), 2);
    QCOMPARE(F().prompts.Messages(), QStringList{ThresholdQuestion});
    QVERIFY(!F().Window().TimerAcq().isActive());
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

// With a maximum of 1, the two overload texts get no mark and 0.5 lies below the maximum, so no
// question is asked.
void TestAcquisition::overloadInSeriesIsUnmarked() {
    PrepareSeries(3, 1);
    F().Entry("ZValMax")->setText(QStringLiteral("1"));
    F().simulator.QueueReadings(
        {QStringLiteral("  O.L"), QStringLiteral("0.5 V"), QStringLiteral(" O.L")});
    F().ClickRun();
    WaitSeriesEnd();
    QCOMPARE(F().ListLines(),
             QStringList({"  O.L" + Tab + "0", "0.5" + Tab + "1", " O.L" + Tab + "2"}));
    QVERIFY(F().prompts.shown.isEmpty());
}

// StopSeries runs from inside the open question. When the question returns, the series must not
// resume.
void TestAcquisition::seriesEndedWhileQuestionOpenStaysEnded() {
    PrepareSeries(5, 1);
    F().simulator.QueueReadings({QStringLiteral("50 V")});
    // The program closing while the question is open ends the series there.
    F().prompts.whileOpen = [&](const ShownPrompt &) {
        F().program->AcquisitionModule().StopSeries();
    };
    F().ClickRun();
    QCOMPARE(State().AcqRunning, qint16(0));
    QVERIFY(!F().Window().TimerAcq().isActive());
    // Waits for the simulator to settle, then checks that no later tick took a second reading.
    QTRY_VERIFY_WITH_TIMEOUT(F().simulator.Idle(), 30000);
    QVERIFY(PostedEventsDelivered());
    QVERIFY(!F().Window().TimerAcq().isActive());
    QCOMPARE(F().ReadingTimes().size(), 1);
    QCOMPARE(F().Window().ListCount(), 1);
}

// A count of 0 lies outside [1,9999]. The start is refused, the port handle is -1 and focus goes
// to the count entry.
void TestAcquisition::badCountAtStartClosesPort() {
    PrepareSeries(0);
    F().ClickRun();
    QCOMPARE(F().prompts.Messages(),
             QStringList{"Count of measures|Value out of range (allowed interval : [1,9999])"});
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(F().Window().StatusLines().last(), QStringLiteral("Ready"));
    QTRY_COMPARE(QApplication::focusWidget(), F().Entry("ZCompteMesures"));
}

// -1e39 lies outside the float range, so the minimum threshold fails to convert. Start stops
// before any reading, with the old list and the controls left as they were.
void TestAcquisition::thresholdThatDoesNotConvertStopsStart() {
    F().Window().AppendListLine(QStringLiteral("7\t1"));
    PrepareSeries(3);
    F().Entry("ZValMin")->setText(QStringLiteral("-1e39"));
    F().ClickRun();
    QCOMPARE(F().prompts.Messages(),
             QStringList{"Measurements thresholds|Bad format (must be numeric)."});
    QCOMPARE(State().AcqRunning, qint16(0));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(F().Window().StatusLines().last(), QStringLiteral("Ready"));
    QTRY_COMPARE(QApplication::focusWidget(), F().Entry("ZValMin"));
    QVERIFY(F().ReadingTimes().isEmpty());
    QCOMPARE(F().ListLines(), QStringList{"7" + Tab + "1"});
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QVERIFY(F().Entry("ZValMin")->isEnabled());
}

// A delay of 65 s: the timer interval must lie above 64000 ms and at most at 65000 ms. The second
// click stops the timer.
void TestAcquisition::longDelaySetsInterval() {
    PrepareSeries(2);
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("65"));
    F().ClickRun();
    QCOMPARE(State().DelaySeconds, qint16(65));
    QVERIFY(F().Window().TimerAcq().isActive());
    QVERIFY(F().Window().TimerAcq().interval() > 64000);
    QVERIFY(F().Window().TimerAcq().interval() <= 65000);
    F().ClickRun();
    QVERIFY(!F().Window().TimerAcq().isActive());
}

// Leaving one-shot mode keeps the one-shot line and asks nothing; the DDE item turns to BUSY.
void TestAcquisition::switchToSeriesNeverAsks() {
    F().Window().AppendListLine(QStringLiteral("7\t1"));
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    QVERIFY(F().prompts.shown.isEmpty());
    QCOMPARE(F().Window().ListCount(), 1);
    QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("BUSY"));
}

void TestAcquisition::switchToOneShotOverSeries_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::newRow("OK clears") << PromptAnswer::Ok;
    QTest::newRow("Cancel keeps series mode") << PromptAnswer::Cancel;
}

// A series of one fills the list. ListNotSaved is then set to -1 so the test can see that neither
// answer changes it.
void TestAcquisition::switchToOneShotOverSeries() {
    QFETCH(PromptAnswer, answer);
    PrepareSeries(1);
    F().ClickRun();
    QCOMPARE(F().Window().ListCount(), 1);
    State().ListNotSaved = -1;
    F().prompts.answers = {answer};

    F().Child<QCheckBox>("OneShootOption")->setChecked(true);

    QCOMPARE(F().prompts.Messages(), QStringList{EraseForOneShot});
    QCOMPARE(F().prompts.shown.first().buttons, PromptButtons::OkCancel);
    QCOMPARE(State().ListNotSaved, qint16(-1));
    // OK clears the list and switches mode. Cancel keeps series mode, with the box unchecked again
    // and the title, caption and DDE text left as they were.
    if (answer == PromptAnswer::Ok) {
        QCOMPARE(F().Window().ListCount(), 0);
        QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS"));
        QVERIFY(F().Child<QCheckBox>("OneShootOption")->isChecked());
        QCOMPARE(F().RunCaption(), QStringLiteral("Start one measure"));
        QCOMPARE(F().Window().DdeItemText(), QStringLiteral("READY"));
    } else {
        QCOMPARE(F().Window().ListCount(), 1);
        QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V, s)"));
        QVERIFY(!F().Child<QCheckBox>("OneShootOption")->isChecked());
        QCOMPARE(F().RunCaption(), QStringLiteral("Start measures"));
        QCOMPARE(F().Window().DdeItemText(), QStringLiteral("BUSY"));
    }
}

void TestAcquisition::switchToOneShotOverOneShots_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::newRow("Yes clears") << PromptAnswer::Yes;
    QTest::newRow("No keeps") << PromptAnswer::No;
}

// One one-shot line, then a switch to series, which asks nothing, and back again. The switch back
// to one-shot asks the Yes/No delete question over the line.
void TestAcquisition::switchToOneShotOverOneShots() {
    QFETCH(PromptAnswer, answer);
    F().simulator.QueueReadings({QStringLiteral("3 dB")});
    F().ClickRun();
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().prompts.answers = {answer};

    F().Child<QCheckBox>("OneShootOption")->setChecked(true);

    QCOMPARE(F().prompts.Messages(), QStringList{DeleteOneShots});
    QCOMPARE(F().prompts.shown.first().icon, PromptIcon::Question);
    QCOMPARE(F().prompts.shown.first().buttons, PromptButtons::YesNo);
    // Yes clears the list and resets the title. No keeps the line and its dB title, and the
    // caption and DDE item follow one-shot mode either way.
    QCOMPARE(F().Window().ListCount(), answer == PromptAnswer::Yes ? 0 : 1);
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), answer == PromptAnswer::Yes
                                                           ? QStringLiteral("MEASUREMENTS")
                                                           : QStringLiteral("MEASUREMENTS (dB)"));
    QCOMPARE(F().RunCaption(), QStringLiteral("Start one measure"));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("READY"));
}

// The tests use widgets, focus and message boxes, so QTEST_MAIN must create a QApplication, and
// the moc include is needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestAcquisition)
#include "tst_acquisition.moc"
