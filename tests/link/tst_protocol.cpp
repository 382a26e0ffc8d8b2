// Transactions, the reading query and detection, against the simulated instrument on a
// pseudo-terminal: status lines, message boxes (none during a DDE command) and the flags.
#include "LineErrorPortSystem.h"
#include "LinkFixture.h"
#include "ShortReplyTimeout.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {

// The strings prompts.Messages() is compared with, one for each message box.
const QString TimeOutBox = QStringLiteral("Communications|Response time-out occurs");
const QString NotFoundBox = QStringLiteral("Detection KV5270|Can't find the instrument");

} // namespace

// Runs the link's transactions, reading query and detection against the simulator, on a port
// system that can inject line errors.
class ProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openAndDetect_data();
    void openAndDetect();
    void identity_data();
    void identity();
    void transactShowsTheHourglassOnlyWhileReading();
    void lineErrorInSendLineKeepsReplyComplete();
    void lineErrorInReadReplyShowsNothing();
    void queryMeasureGivesTheReading();
    void queryMeasureTimeOutLeavesTheReading();

private:
    LinkFixtureOn<LineErrorPortSystem> &F() const { return *m_fixture; }

    // The status bar's line count when each box opened. openAndDetect uses it to check that boxes
    // appear before the final status line.
    std::unique_ptr<LinkFixtureOn<LineErrorPortSystem>> m_fixture;
    // How many status lines stood when each message box opened.
    QList<int> m_statusLinesAtBox;
};

void ProtocolTest::init() {
    m_fixture = std::make_unique<LinkFixtureOn<LineErrorPortSystem>>();
    // The port system is given the fixture's prompt record, so the hourglass and the boxes it
    // shows are recorded in one place.
    F().system.prompts = &F().prompts;
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    m_statusLinesAtBox.clear();
    // Runs while each box is open, so it captures the status lines as they stood at that moment.
    F().prompts.whileOpen = [this](const ShownPrompt &) {
        m_statusLinesAtBox << int(F().window.status.size());
    };
}

void ProtocolTest::cleanup() {
    m_fixture.reset();
}

// What the link finds at the other end of its port in each openAndDetect row.
enum class Far { Instrument, WrongIdentity, Silent, LineError, Missing, NotATerminal };

// Each case runs twice, with DDE inactive (0) and active (-1). Boxes appear only when DDE is
// inactive, and then only for a time-out or a wrong identity; a line error shows none either way.
void ProtocolTest::openAndDetect_data() {
    QTest::addColumn<Far>("far");
    QTest::addColumn<qint16>("ddeActive");
    QTest::addColumn<qint16>("result");
    QTest::addColumn<QStringList>("lastLines"); // after the opening line
    QTest::addColumn<QStringList>("boxes");

    const QStringList absent = {QStringLiteral("Searching instrument..."),
                                QStringLiteral("Instrument absent")};
    for (const qint16 dde : {qint16(0), qint16(-1)}) {
        const char *tag = dde == 0 ? "" : ", DDE";
        QTest::addRow("found%s", tag) << Far::Instrument << dde << qint16(1)
                                      << QStringList{QStringLiteral("Searching instrument..."),
                                                     QStringLiteral("Instrument present")}
                                      << QStringList();
        QTest::addRow("cannot open%s", tag)
            << Far::Missing << dde << qint16(0) << QStringList{QStringLiteral("Failed opening ")}
            << QStringList();
        QTest::addRow("not a terminal%s", tag)
            << Far::NotATerminal << dde << qint16(0)
            << QStringList{QStringLiteral("Failed opening ")} << QStringList();
        QTest::addRow("time-out%s", tag) << Far::Silent << dde << qint16(0) << absent
                                         << (dde == 0 ? QStringList{TimeOutBox} : QStringList());
        QTest::addRow("line error%s", tag)
            << Far::LineError << dde << qint16(0) << absent << QStringList();
        QTest::addRow("wrong identity%s", tag)
            << Far::WrongIdentity << dde << qint16(0) << absent
            << (dde == 0 ? QStringList{NotFoundBox} : QStringList());
    }
}

void ProtocolTest::openAndDetect() {
    QFETCH(Far, far);
    QFETCH(qint16, ddeActive);
    QFETCH(qint16, result);
    QFETCH(QStringList, lastLines);
    QFETCH(QStringList, boxes);

    // A regular file that exists but is not a terminal, used as the port in the NotATerminal case.
    QTemporaryFile plainFile;
    QVERIFY(plainFile.open());
    switch (far) {
    case Far::Instrument:
        break;
    case Far::WrongIdentity:
        F().simulator.SetIdentity(QStringLiteral("KV5271 MULTIMETER"));
        break;
    case Far::Silent:
        F().serial.SetReplyTimeoutMs(ShortReplyTimeoutMs);
        F().simulator.SetReplying(false);
        break;
    case Far::LineError:
        F().system.InjectAt(2, LineErrorFrame); // the send checks once, then the reply
        break;
    case Far::Missing:
        F().link.SetPort(QStringLiteral("/dev/no-such-port"));
        break;
    case Far::NotATerminal:
        F().link.SetPort(plainFile.fileName());
        break;
    }
    F().dde.DdeActive = ddeActive;
    // Starting at 1 means every failing row must clear InstrumentPresent itself for the check
    // below to pass.
    F().link.InstrumentPresent = 1; // an earlier opening found it

    QCOMPARE(F().link.OpenAndDetect(), result);

    const QString opening =
        QStringLiteral("Opening ") + F().link.Port() + QStringLiteral(" in progress...");
    // A failed opening's status line ends with the port and a colon.
    if (lastLines.last() == QLatin1String("Failed opening "))
        lastLines.last() += F().link.Port() + QLatin1Char(':');
    QCOMPARE(F().window.status, QStringList{opening} + lastLines);
    QCOMPARE(F().prompts.Messages(), boxes);
    for (const int linesAtBox : std::as_const(m_statusLinesAtBox))
        QCOMPARE(linesAtBox, 2); // before "Instrument absent"
    for (const ShownPrompt &box : std::as_const(F().prompts.shown)) {
        QCOMPARE(box.icon, PromptIcon::Critical);
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }
    QCOMPARE(F().link.InstrumentPresent, result);
    // The port stays open only when the instrument was found.
    QCOMPARE(F().serial.ComHandle >= 0, result == 1);
    // Only rows that got as far as detection have two lines after the opening line. Those rows
    // repaint the window once and send "I?", which may reach the simulator a little later, hence
    // the polling.
    const bool detecting = lastLines.size() == 2;
    QCOMPARE(F().window.repaints, detecting ? 1 : 0);
    if (detecting)
        QTRY_COMPARE(F().simulator.ReceivedBytes(), QByteArray("I?\r"));
    QVERIFY(!F().prompts.waitPointer);
}

// The identity must contain "KV5270" exactly, anywhere in the reply: case and a gap both matter,
// and an empty reply fails.
void ProtocolTest::identity_data() {
    QTest::addColumn<QString>("identity");
    QTest::addColumn<qint16>("result");
    QTest::newRow("exact") << "KV5270" << qint16(1);
    QTest::newRow("with text before and after") << "ACME KV5270-B REV 3" << qint16(1);
    QTest::newRow("at the end") << "MODEL:KV5270" << qint16(1);
    QTest::newRow("lower case") << "kv5270" << qint16(0);
    QTest::newRow("split") << "KV 5270" << qint16(0);
    QTest::newRow("empty") << "" << qint16(0);
}

void ProtocolTest::identity() {
    QFETCH(QString, identity);
    QFETCH(qint16, result);
    F().simulator.SetIdentity(identity);
    QVERIFY(F().OpenTerminal());
    QCOMPARE(F().link.DetectInstrument(), result);
    // Detection alone writes only the searching line; the present and absent lines belong to
    // OpenAndDetect.
    QCOMPARE(F().window.status, QStringList{QStringLiteral("Searching instrument...")});
    QVERIFY(F().prompts.shown.isEmpty()); // the box belongs to the opening, not to detection
}

void ProtocolTest::transactShowsTheHourglassOnlyWhileReading() {
    QVERIFY(F().OpenTerminal());
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("F?"), reply), qint16(1));
    QCOMPARE(reply, QStringLiteral("VOLT"));
    QCOMPARE(F().link.ReplyComplete, qint16(1));
    // The port system showed the wait cursor during the transaction, and the prompt record holds
    // no wait pointer afterwards.
    QVERIFY(F().system.waitCursorSeen);
    QVERIFY(!F().prompts.waitPointer);
}

// The first transaction sets ReplyComplete to 1. A break found by the first line check, made in
// the send, fails the second transaction before any reading: ReplyComplete keeps its old 1, no
// wait cursor appears, and no box is shown.
void ProtocolTest::lineErrorInSendLineKeepsReplyComplete() {
    QVERIFY(F().OpenTerminal());
    QString reply = QStringLiteral("before");
    QCOMPARE(F().link.Transact(QStringLiteral("F?"), reply), qint16(1));
    // Cleared so that a wait cursor shown by the second transaction would be noticed.
    F().system.waitCursorSeen = false;

    F().system.InjectAt(1, LineErrorBreak);
    QCOMPARE(F().link.Transact(QStringLiteral("D?"), reply), qint16(0));
    QCOMPARE(F().link.ReplyComplete, qint16(1));
    QVERIFY(!F().system.waitCursorSeen);
    QVERIFY(F().prompts.shown.isEmpty());
}

// An overrun at the second check, made while reading the reply, leaves ReplyComplete at 0 and,
// unlike a time-out, shows no box.
void ProtocolTest::lineErrorInReadReplyShowsNothing() {
    QVERIFY(F().OpenTerminal());
    F().system.InjectAt(2, LineErrorOverrun);
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("F?"), reply), qint16(0));
    QCOMPARE(F().link.ReplyComplete, qint16(0));
    QVERIFY(F().prompts.shown.isEmpty());
    QVERIFY(!F().prompts.waitPointer);
}

void ProtocolTest::queryMeasureGivesTheReading() {
    QVERIFY(F().OpenTerminal());
    // Queued readings answer successive "S?" queries in order, and the leading blank of " O.L" is
    // kept.
    F().simulator.QueueReadings({QStringLiteral("12.34 mV"), QStringLiteral(" O.L")});
    QString reading;
    QCOMPARE(F().link.QueryMeasure(reading), qint16(1));
    QCOMPARE(reading, QStringLiteral("12.34 mV"));
    QCOMPARE(F().link.QueryMeasure(reading), qint16(1));
    QCOMPARE(reading, QStringLiteral(" O.L"));
    QCOMPARE(F().simulator.ReceivedBytes(), QByteArray("S?\rS?\r"));
}

// Without DC1 the reply never completes, so after the short time-out the query fails. The caller's
// reading is untouched, and with DDE inactive the time-out box is shown.
void ProtocolTest::queryMeasureTimeOutLeavesTheReading() {
    QVERIFY(F().OpenTerminal());
    F().serial.SetReplyTimeoutMs(ShortReplyTimeoutMs);
    F().simulator.SetDc1(false);
    QString reading = QStringLiteral("previous");
    QCOMPARE(F().link.QueryMeasure(reading), qint16(0));
    QCOMPARE(reading, QStringLiteral("previous"));
    QCOMPARE(F().link.ReplyComplete, qint16(0));
    QCOMPARE(F().prompts.Messages(), QStringList{TimeOutBox});
}

QTEST_MAIN(ProtocolTest)
#include "tst_protocol.moc"
