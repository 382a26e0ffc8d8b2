// Closing the main window: a running series is stopped, a bad pending entry cancels the close,
// and the instrument's keys are given back with "L1" when it was found at the last opening.
#include "ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

namespace {

const QString TimeOut = QStringLiteral("Communications|Response time-out occurs");

} // namespace

class TestExitSequence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup() { m_fixture.reset(); }

    void keysGivenBack_data();
    void keysGivenBack();
    void runningSeriesStoppedFirst();
    void badEntryCancelsTheClose();

private:
    ProgramFixture &F() { return *m_fixture; }
    // What the instrument received, once everything sent before has arrived: a query of the
    // test's own on the same line comes after it.
    QStringList Received() {
        RS232 serial;
        if (serial.OpenComPort(F().simulator.TerminalPath() + ':') != 0)
            return {QStringLiteral("port not free")};
        QString reply;
        qint16 complete = 0;
        serial.SendLine(QStringLiteral("D?"));
        serial.ReadReply(reply, complete);
        QStringList lines = F().ReceivedLines();
        if (lines.isEmpty() || lines.takeLast() != QLatin1String("D?"))
            lines << QStringLiteral("no barrier");
        return lines;
    }
    void MeasureOnce() {
        F().ClickRun();
        QCOMPARE(F().ListLines().size(), 1);
    }

    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestExitSequence::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
}

void TestExitSequence::keysGivenBack_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("sentAtExit");
    QTest::addColumn<QStringList>("messages");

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
    if (before != QLatin1String("never"))
        MeasureOnce();
    if (before == QLatin1String("silent"))
        F().simulator.SetReplying(false);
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
    F().simulator.ClearRecords();
    F().prompts.shown.clear();

    QVERIFY(F().Window().close());
    QCOMPARE(Received(), sentAtExit);
    QCOMPARE(F().prompts.Messages(), messages);
    QCOMPARE(F().program->Serial().ComHandle, -1);
    QVERIFY(!F().Window().isVisible());
}

void TestExitSequence::runningSeriesStoppedFirst() {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().ClickRun();
    QTRY_COMPARE(F().ListLines().size(), 1);

    QVERIFY(F().Window().close());
    QCOMPARE(F().program->AcqState().AcqRunning, qint16(0));
    QCOMPARE(F().Window().StatusLines().mid(3),
             (QStringList{"Acquisition in progress..", "Acquisition is over", "Ready",
                          "Searching instrument..."}));
    const QStringList received = Received();
    QCOMPARE(received.mid(received.size() - 2), (QStringList{"I?", "L1"}));
}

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
    QCOMPARE(F().program->AcqState().AcqRunning, qint16(0));
    QCOMPARE(F().program->Serial().ComHandle, -1);
    QVERIFY(!Received().contains(QStringLiteral("L1")));
}

QTEST_MAIN(TestExitSequence)
#include "tst_exitsequence.moc"
