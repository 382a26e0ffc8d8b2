// Closing the main window: a running series is stopped, a bad pending entry cancels the close,
// and the instrument's keys are given back with "L1" when it was found at the last opening.
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Each expected prompt is a title and its text joined by '|', in the form prompts.Messages() is
// compared with.
const QString TimeOut = QStringLiteral("Communications|Response time-out occurs");
const QString StoreQuestion =
    QStringLiteral("Ampelio - Exit|Do you wish to store measurements list ?");
const QString HeaderQuestion = QStringLiteral("Storing measures|Do you wish a file header ?");

} // namespace

class TestExitSequence : public QObject {
    Q_OBJECT
private slots:
    // Set once for all rows, so the texts compared below do not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    // Each test, and each data row, gets a new fixture, so simulator records and prompts never
    // carry over.
    void cleanup() { m_fixture.reset(); }

    void keysGivenBack_data();
    void keysGivenBack();
    void runningSeriesStoppedFirst();
    void badEntryCancelsTheClose();
    void storeQuestion_data();
    void storeQuestion();

private:
    ProgramFixture &F() { return *m_fixture; }
    // What the instrument received, once everything sent before has arrived: a query of the
    // test's own on the same line comes after it.
    QStringList Received() {
        // A connection of the test's own on the simulator's terminal sends "D?" as a barrier and
        // waits up to 10 s for it to arrive last. Everything the program sent earlier is then in
        // the records, and the barrier is removed before they are returned. "port not free" and
        // "no barrier" come back in place of the lines, so a failure shows in the comparison.
        RS232 serial;
        if (serial.OpenComPort(F().simulator.TerminalPath() + ':') != 0)
            return {QStringLiteral("port not free")};
        serial.SendLine(QStringLiteral("D?"));
        const auto barrierArrived = [this] {
            const QStringList lines = F().ReceivedLines();
            return !lines.isEmpty() && lines.last() == QLatin1String("D?");
        };
        if (!QTest::qWaitFor(barrierArrived, 10000))
            return {QStringLiteral("no barrier")};
        QStringList lines = F().ReceivedLines();
        lines.removeLast();
        return lines;
    }
    // One reading taken from the instrument, the list then counted as stored, so that closing
    // asks nothing.
    void MeasureOnce() {
        // Exactly one line must be listed; clearing ListNotSaved keeps the store question out of
        // the exit.
        F().ClickRun();
        QCOMPARE(F().ListLines().size(), 1);
        F().program->AcquisitionFlags().ListNotSaved = 0;
    }
    // The chooser, once shown, gets name typed and OK clicked, or is cancelled for "".
    void ChooseName(const QString &name) {
        // The name is captured by value, so the hook still holds it when the chooser opens later,
        // during close.
        F().prompts.whileModalShown = [name](QDialog &chooser) {
            if (name.isEmpty()) {
                chooser.findChild<QPushButton *>(QStringLiteral("BoutonNoFile"))->click();
                return;
            }
            chooser.findChild<QLineEdit *>(QStringLiteral("TextNomFic"))->setText(name);
            chooser.findChild<QPushButton *>(QStringLiteral("BoutonOKFile"))->click();
        };
    }
    QString ParametersPath() { return F().filesFolder.filePath(QStringLiteral("KV5270.PAR")); }

    std::unique_ptr<ProgramFixture> m_fixture;
};

// The simulator's error string explains a failed start; pacing is turned off so replies come
// without delay.
void TestExitSequence::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
}

void TestExitSequence::keysGivenBack_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("sentAtExit");
    QTest::addColumn<QStringList>("messages");

    // Each row sets up the state given by before: "found" sends I? then L1; "silent" gets no
    // answer to I?, shows the time-out and still sends L1; "other" answers as KV5271, so only I?
    // goes. Rows where nothing was found at the last opening, or where the port cannot be opened
    // at exit, send nothing.
    QTest::newRow("found") << "found" << QStringList{"I?", "L1"} << QStringList();
    QTest::newRow("identity times out")
        << "silent" << QStringList{"I?", "L1"} << QStringList{TimeOut};
    QTest::newRow("another instrument answers") << "other" << QStringList{"I?"} << QStringList();
    QTest::newRow("never found") << "never" << QStringList() << QStringList();
    QTest::newRow("last opening failed") << "lost" << QStringList() << QStringList();
    QTest::newRow("port at exit cannot be opened") << "gone" << QStringList() << QStringList();
}

void TestExitSequence::keysGivenBack() {
    QFETCH(QString, before);
    QFETCH(QStringList, sentAtExit);
    QFETCH(QStringList, messages);
    auto *ports = F().Child<QComboBox>("ComboComx");
    // Every row but "never" takes one reading first, so the instrument has been opened at least
    // once.
    if (before != QLatin1String("never"))
        MeasureOnce();
    if (before == QLatin1String("silent")) {
        // A short reply time-out keeps the unanswered I? from holding the test for the full
        // default wait.
        F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
        F().simulator.SetReplying(false);
    }
    if (before == QLatin1String("other"))
        F().simulator.SetIdentity(QStringLiteral("KV5271"));
    if (before == QLatin1String("lost")) {
        // A later opening on a port without the instrument: nothing was found last.
        const QString port = ports->currentText();
        ports->setEditText(QStringLiteral("/nonexistent/port"));
        F().ClickRun();
        ports->setEditText(port);
    }
    if (before == QLatin1String("gone"))
        ports->setEditText(QStringLiteral("/nonexistent/port"));
    // Records and prompts from the setup are dropped, so only the exit's traffic and messages are
    // compared.
    F().simulator.ClearRecords();
    F().prompts.shown.clear();

    QVERIFY(F().Window().close());
    QCOMPARE(Received(), sentAtExit);
    QCOMPARE(F().prompts.Messages(), messages);
    // Whatever the row, the program's port is closed (handle -1) and the window hidden once close
    // returns.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(!F().Window().isVisible());
}

// With OneShootOption unchecked, Run starts a series that keeps reading; QTRY waits for its first
// line. No is the answer to the store question that the unsaved list raises.
void TestExitSequence::runningSeriesStoppedFirst() {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().ClickRun();
    QTRY_COMPARE(F().ListLines().size(), 1);
    F().prompts.answers = {PromptAnswer::No};

    QVERIFY(F().Window().close());
    QCOMPARE(F().prompts.Messages(), QStringList{StoreQuestion});
    QCOMPARE(F().program->AcquisitionFlags().AcqRunning, qint16(0));
    QCOMPARE(F().Window().StatusLines().mid(3),
             (QStringList{"Acquisition in progress..", "Acquisition is over", "Ready",
                          "Searching instrument..."}));
    const QStringList received = Received();
    // Only the last two lines are checked, since the series sent its own queries before them.
    QCOMPARE(received.mid(received.size() - 2), (QStringList{"I?", "L1"}));
}

// The close stops the series and closes the port, and only then rejects the entry, so the window
// stays open without L1 being sent.
void TestExitSequence::badEntryCancelsTheClose() {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().ClickRun();
    QTRY_COMPARE(F().ListLines().size(), 1);
    // Typed while the series runs; the check comes at exit, after the series has stopped.
    F().Entry("ZValMax")->setText(QStringLiteral("abc"));

    QVERIFY(!F().Window().close());
    QVERIFY(F().Window().isVisible());
    QCOMPARE(F().prompts.Messages(),
             QStringList{"Measurements thresholds|Bad format (must be numeric)."});
    QCOMPARE(F().program->AcquisitionFlags().AcqRunning, qint16(0));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(!Received().contains(QStringLiteral("L1")));
}

void TestExitSequence::storeQuestion_data() {
    QTest::addColumn<int>("readings");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("messages");

    // No store question comes when the list is empty or was stored since its last change; both
    // rows still close.
    QTest::newRow("empty list") << 0 << false << PromptAnswer::Yes << "" << true << QStringList();
    QTest::newRow("stored since its last change")
        << 2 << true << PromptAnswer::Yes << "" << true << QStringList();
    QTest::newRow("No") << 2 << false << PromptAnswer::No << "" << true
                        << QStringList{StoreQuestion};
    QTest::newRow("Yes, stored") << 2 << false << PromptAnswer::Yes << "list.msu" << true
                                 << QStringList{StoreQuestion, HeaderQuestion};
    QTest::newRow("Yes, chooser cancelled")
        << 2 << false << PromptAnswer::Yes << "" << true << QStringList{StoreQuestion};
    // The list would be lost with the window: the close is cancelled.
    QTest::newRow("Yes, the file cannot be opened")
        << 2 << false << PromptAnswer::Yes << "folder" << false
        << QStringList{StoreQuestion,
                       "Storing measures|Can't open the file : " + QStringLiteral("%1/folder")};
}

void TestExitSequence::storeQuestion() {
    QFETCH(int, readings);
    QFETCH(bool, storedBefore);
    QFETCH(PromptAnswer, answer);
    QFETCH(QString, chosenName);
    QFETCH(bool, closes);
    QFETCH(QStringList, messages);
    // The folder is made for every row; choosing its name in the last row makes the file
    // impossible to open.
    QVERIFY(QDir(F().filesFolder.path()).mkdir(QStringLiteral("folder")));
    for (int k = 1; k <= readings; ++k) {
        F().ClickRun();
        QCOMPARE(F().ListLines().size(), k);
    }
    // The list is stored with the Store button under before.msu, answering No to the header
    // question, so that ListNotSaved is 0 before closing.
    if (storedBefore) {
        ChooseName(QStringLiteral("before.msu"));
        F().prompts.answers = {PromptAnswer::No};
        F().Child<QPushButton>("BoutonSauve")->click();
        QCOMPARE(F().program->AcquisitionFlags().ListNotSaved, qint16(0));
        F().prompts.shown.clear();
    }
    ChooseName(chosenName);
    // The first answer goes to the store question, the second to the header question when one is
    // asked.
    F().prompts.answers = {answer, PromptAnswer::No};
    F().simulator.ClearRecords();

    QCOMPARE(F().Window().close(), closes);
    for (QString &message : messages)
        message = message.arg(F().filesFolder.path());
    QCOMPARE(F().prompts.Messages(), messages);
    if (!messages.isEmpty()) {
        QCOMPARE(F().prompts.shown.first().icon, PromptIcon::Question);
        QCOMPARE(F().prompts.shown.first().buttons, PromptButtons::YesNo);
    }
    QCOMPARE(F().Window().isVisible(), !closes);
    // The list is never emptied by the exit, whether stored, declined or cancelled.
    QCOMPARE(F().ListLines().size(), readings);
    // The parameters are saved whenever the window goes, and only then.
    QCOMPARE(QFile::exists(ParametersPath()), closes);
    if (!chosenName.isEmpty() && closes)
        QVERIFY(QFile::exists(F().filesFolder.filePath(chosenName)));
    // A store at the exit is followed by what follows the Store button's.
    const QString stored = QStringLiteral("Stored in ") + chosenName;
    // "Stored in list.msu" shows only in the row where the store at exit succeeded.
    QCOMPARE(F().Window().StatusLines().contains(stored), !chosenName.isEmpty() && closes);
    // The keys are given back only after a closing that followed readings: the "empty list" row
    // closes but sends nothing.
    const QStringList expectedAtExit =
        closes && readings > 0 ? QStringList{"I?", "L1"} : QStringList();
    QCOMPARE(Received(), expectedAtExit);
}

QTEST_MAIN(TestExitSequence)
#include "tst_exitsequence.moc"
