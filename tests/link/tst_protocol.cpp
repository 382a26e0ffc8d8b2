// Transactions, the reading query and detection, against the simulated instrument on a
// pseudo-terminal: status lines, message boxes (none during a DDE command) and the flags.
#include "Kv5270Simulator.h"
#include "LineErrorPortSystem.h"
#include "RecordingStatus.h"
#include "ScriptedPrompts.h"
#include "ShortReplyTimeout.h"
#include "link/Protocol.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {

const QString TimeOutBox = QStringLiteral("Communications|Response time-out occurs");
const QString NotFoundBox = QStringLiteral("Detection KV5270|Can't find the instrument");

} // namespace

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
    std::unique_ptr<Kv5270Simulator> m_simulator;
    LineErrorPortSystem m_system;
    std::unique_ptr<RS232> m_serial;
    RecordingStatus m_window;
    ScriptedPrompts m_prompts;
    DdeState m_dde;
    std::unique_ptr<Protocol> m_protocol;
    // How many status lines stood when each message box opened.
    QList<int> m_statusLinesAtBox;
};

void ProtocolTest::init() {
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
    m_system = LineErrorPortSystem();
    m_serial = std::make_unique<RS232>(m_system);
    m_window = RecordingStatus();
    m_prompts = ScriptedPrompts();
    m_system.prompts = &m_prompts;
    m_statusLinesAtBox.clear();
    m_prompts.whileOpen = [this](const ShownPrompt &) {
        m_statusLinesAtBox << int(m_window.status.size());
    };
    m_dde = DdeState();
    m_protocol = std::make_unique<Protocol>(*m_serial, m_window, m_prompts, m_dde);
    m_protocol->SetPort(m_simulator->TerminalPath());
}

void ProtocolTest::cleanup() {
    m_protocol.reset();
    m_serial.reset();
    m_simulator.reset();
}

enum class Far { Instrument, WrongIdentity, Silent, LineError, Missing, NotATerminal };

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

    QTemporaryFile plainFile;
    QVERIFY(plainFile.open());
    switch (far) {
    case Far::Instrument:
        break;
    case Far::WrongIdentity:
        m_simulator->SetIdentity(QStringLiteral("KV5271 MULTIMETER"));
        break;
    case Far::Silent:
        m_serial->SetReplyTimeoutMs(ShortReplyTimeoutMs);
        m_simulator->SetReplying(false);
        break;
    case Far::LineError:
        m_system.InjectAt(2, LineErrorFrame); // the send checks once, then the reply
        break;
    case Far::Missing:
        m_protocol->SetPort(QStringLiteral("/dev/no-such-port"));
        break;
    case Far::NotATerminal:
        m_protocol->SetPort(plainFile.fileName());
        break;
    }
    m_dde.DdeActive = ddeActive;
    m_protocol->InstrumentPresent = 1; // an earlier opening found it

    QCOMPARE(m_protocol->OpenAndDetect(), result);

    const QString opening =
        QStringLiteral("Opening ") + m_protocol->Port() + QStringLiteral(" in progress...");
    if (lastLines.last() == QLatin1String("Failed opening "))
        lastLines.last() += m_protocol->Port() + QLatin1Char(':');
    QCOMPARE(m_window.status, QStringList{opening} + lastLines);
    QCOMPARE(m_prompts.Messages(), boxes);
    for (const int linesAtBox : std::as_const(m_statusLinesAtBox))
        QCOMPARE(linesAtBox, 2); // before "Instrument absent"
    for (const ShownPrompt &box : std::as_const(m_prompts.shown)) {
        QCOMPARE(box.icon, PromptIcon::Critical);
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }
    QCOMPARE(m_protocol->InstrumentPresent, result);
    QCOMPARE(m_serial->ComHandle >= 0, result == 1);
    const bool detecting = lastLines.size() == 2;
    QCOMPARE(m_window.repaints, detecting ? 1 : 0);
    if (detecting)
        QTRY_COMPARE(m_simulator->ReceivedBytes(), QByteArray("I?\r"));
    QVERIFY(!m_prompts.waitPointer);
}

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
    m_simulator->SetIdentity(identity);
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    QCOMPARE(m_protocol->DetectInstrument(), result);
    QCOMPARE(m_window.status, QStringList{QStringLiteral("Searching instrument...")});
    QVERIFY(m_prompts.shown.isEmpty()); // the box belongs to the opening, not to detection
}

void ProtocolTest::transactShowsTheHourglassOnlyWhileReading() {
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    QString reply;
    QCOMPARE(m_protocol->Transact(QStringLiteral("F?"), reply), qint16(1));
    QCOMPARE(reply, QStringLiteral("VOLT"));
    QCOMPARE(m_protocol->ReplyComplete, qint16(1));
    QVERIFY(m_system.waitCursorSeen);
    QVERIFY(!m_prompts.waitPointer);
}

void ProtocolTest::lineErrorInSendLineKeepsReplyComplete() {
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    QString reply = QStringLiteral("before");
    QCOMPARE(m_protocol->Transact(QStringLiteral("F?"), reply), qint16(1));
    m_system.waitCursorSeen = false;

    m_system.InjectAt(1, LineErrorBreak);
    QCOMPARE(m_protocol->Transact(QStringLiteral("D?"), reply), qint16(0));
    QCOMPARE(m_protocol->ReplyComplete, qint16(1));
    QVERIFY(!m_system.waitCursorSeen);
    QVERIFY(m_prompts.shown.isEmpty());
}

void ProtocolTest::lineErrorInReadReplyShowsNothing() {
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    m_system.InjectAt(2, LineErrorOverrun);
    QString reply;
    QCOMPARE(m_protocol->Transact(QStringLiteral("F?"), reply), qint16(0));
    QCOMPARE(m_protocol->ReplyComplete, qint16(0));
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(!m_prompts.waitPointer);
}

void ProtocolTest::queryMeasureGivesTheReading() {
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    m_simulator->QueueReadings({QStringLiteral("12.34 mV"), QStringLiteral(" O.L")});
    QString reading;
    QCOMPARE(m_protocol->QueryMeasure(reading), qint16(1));
    QCOMPARE(reading, QStringLiteral("12.34 mV"));
    QCOMPARE(m_protocol->QueryMeasure(reading), qint16(1));
    QCOMPARE(reading, QStringLiteral(" O.L"));
    QCOMPARE(m_simulator->ReceivedBytes(), QByteArray("S?\rS?\r"));
}

void ProtocolTest::queryMeasureTimeOutLeavesTheReading() {
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    m_serial->SetReplyTimeoutMs(ShortReplyTimeoutMs);
    m_simulator->SetDc1(false);
    QString reading = QStringLiteral("previous");
    QCOMPARE(m_protocol->QueryMeasure(reading), qint16(0));
    QCOMPARE(reading, QStringLiteral("previous"));
    QCOMPARE(m_protocol->ReplyComplete, qint16(0));
    QCOMPARE(m_prompts.Messages(), QStringList{TimeOutBox});
}

QTEST_MAIN(ProtocolTest)
#include "tst_protocol.moc"
