// The link never takes a reply as the answer to a command it does not answer. A reply that
// recognisably answers another command is dropped and counted, and the answer is read on; after
// a reply missed its time-out, "I?" brings the line back in step before the next command, in
// that opening or the next; the close waits for owed replies no longer than one reply's time on
// the line, with the wait pointer. The simulated instrument on a real pseudo-terminal, with a
// short reply time-out.
#include "LineErrorPortSystem.h"
#include "LinkFixture.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <sys/ioctl.h>

namespace {

// Short enough for quick schedules, long enough that on a busy machine every reply meant to come
// within a wait still does, by a second at least.
constexpr int TimeoutMs = 3000;
const QString TimeOutBox = QStringLiteral("Communications|Response time-out occurs");
const QString Found = QStringLiteral("Instrument present");

// The n-th reading the instrument gives: its digits carry n.
QString Numbered(int n) {
    return QStringLiteral("%1.25 V").arg(n);
}

// Replies as the instrument sends them, each ended by DC1.
QByteArray Replies(const QStringList &texts) {
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toLatin1() + '\x11';
    return bytes;
}

} // namespace

class StrayRepliesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void strayRepliesAreDroppedAndTheAnswerRead_data();
    void strayRepliesAreDroppedAndTheAnswerRead();
    void droppedRepliesAreToldOncePerActivity();
    void lateReplyIsNeverALaterAnswer_data();
    void lateReplyIsNeverALaterAnswer();
    void lateSecondReplyOfACommandHoldingACr_data();
    void lateSecondReplyOfACommandHoldingACr();
    void closeWaitsOneReplyTimeForOwedReplies_data();
    void closeWaitsOneReplyTimeForOwedReplies();
    void resynchronisationThatTimesOutFailsTheCommand();
    void lateIdentityIsNotTakenForTheNextOne();
    void lateReplyLostWhileClosedCostsNoTimeOut();
    void unaskedRepliesPutTheLineOutOfStep_data();
    void unaskedRepliesPutTheLineOutOfStep();
    void onlyTheTransactionReadsReplies();

private:
    qint16 Open() { return F().link.OpenAndDetect(); }
    void Close() { F().serial.CloseComPort(); }
    // Each "S?" must give the reading the instrument sent for that very query.
    void ExpectOwnReadings(int count);
    // Makes the reply to the next command received after the given one late by delayMs.
    void DelayReplyAfter(const QByteArray &line, int delayMs);
    int Said(const QString &line) const { return int(F().window.status.count(line)); }
    // Reply bytes arrived and not yet read.
    int BytesWaiting() const {
        int count = 0;
        return ::ioctl(F().serial.ComHandle, FIONREAD, &count) == 0 ? count : -1;
    }

    LinkFixtureOn<LineErrorPortSystem> &F() const { return *m_fixture; }

    std::unique_ptr<LinkFixtureOn<LineErrorPortSystem>> m_fixture;
};

void StrayRepliesTest::init() {
    m_fixture = std::make_unique<LinkFixtureOn<LineErrorPortSystem>>();
    F().system.prompts = &F().prompts;
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    QStringList readings;
    for (int n = 1; n <= 40; ++n)
        readings << Numbered(n);
    F().simulator.QueueReadings(readings);
    F().serial.SetReplyTimeoutMs(TimeoutMs);
}

void StrayRepliesTest::cleanup() {
    m_fixture.reset();
}

void StrayRepliesTest::ExpectOwnReadings(int count) {
    for (int i = 0; i < count; ++i) {
        QString reading;
        QCOMPARE(F().link.QueryMeasure(reading), qint16(1));
        // The instrument gives its queued readings in order, one per "S?" it receives.
        QCOMPARE(reading, Numbered(int(F().Sent().count(QStringLiteral("S?")))));
    }
}

void StrayRepliesTest::DelayReplyAfter(const QByteArray &line, int delayMs) {
    // The instrument takes a line's delay when it comes to it: the one after line gets it.
    Kv5270Simulator *simulator = &F().simulator;
    simulator->SetCommandObserver([simulator, line, delayMs](const ReceivedCommand &command) {
        simulator->SetReplyDelayMs(command.line == line ? delayMs : 0);
    });
}

void StrayRepliesTest::strayRepliesAreDroppedAndTheAnswerRead_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("replies"); // all sent at once, in order
    QTest::addColumn<qint16>("result");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("told"); // the status line at the close, if any

    const QString one = QStringLiteral("1 stray reply from the instrument was dropped");
    QTest::newRow("function before a reading")
        << "S?" << QStringList{"VOLT", "1.5 V"} << qint16(1) << "1.5 V" << one;
    QTest::newRow("identity and states before a reading")
        << "S?" << QStringList{"KV5270 ID#6", "NORMAL", "DC BEEP-OFF", "2.5 mV"} << qint16(1)
        << "2.5 mV"
        << "3 stray replies from the instrument were dropped";
    QTest::newRow("reading before the function")
        << "F?" << QStringList{"1.5 V", "OHM"} << qint16(1) << "OHM" << one;
    QTest::newRow("mode before the identity")
        << "I?" << QStringList{"DC BEEP-ON", "KV5270 ID#7"} << qint16(1) << "KV5270 ID#7" << one;
    QTest::newRow("function before the mode")
        << "M?" << QStringList{"VOLT", "AC BEEP-ON"} << qint16(1) << "AC BEEP-ON" << one;
    QTest::newRow("reading before a setting's reply")
        << "VO" << QStringList{"1.5 V", "OK"} << qint16(1) << "OK" << one;
    QTest::newRow("reading before a poked text's reply")
        << "HELLO" << QStringList{"12 mV", "ERR"} << qint16(1) << "ERR" << one;
    QTest::newRow("no known form for F?") << "F?" << QStringList{"OK"} << qint16(1) << "OK"
                                          << "";
    QTest::newRow("garbage for S?") << "S?" << QStringList{"garbage"} << qint16(1) << "garbage"
                                    << "";
    QTest::newRow("another model for I?") << "I?" << QStringList{"KV5271"} << qint16(1) << "KV5271"
                                          << "";
    QTest::newRow("range for R?") << "R?" << QStringList{"2 AUTO"} << qint16(1) << "2 AUTO"
                                  << "";
    // Only stray replies within the time-out: the answer never came.
    QTest::newRow("stray and no answer") << "S?" << QStringList{"VOLT"} << qint16(0) << "" << one;
}

void StrayRepliesTest::strayRepliesAreDroppedAndTheAnswerRead() {
    QFETCH(QString, command);
    QFETCH(QStringList, replies);
    QFETCH(qint16, result);
    QFETCH(QString, answer);
    QFETCH(QString, told);

    QCOMPARE(Open(), qint16(1));
    F().simulator.QueueRawReplies({Replies(replies)});
    QString reply;
    QCOMPARE(F().link.Transact(command, reply), result);
    if (result == 1) {
        QCOMPARE(reply, answer);
        QCOMPARE(F().link.ReplyComplete, qint16(1));
        QVERIFY(F().prompts.shown.isEmpty());
    } else {
        QCOMPARE(F().link.ReplyComplete, qint16(0));
        QCOMPARE(F().prompts.Messages(), QStringList{TimeOutBox});
    }
    // Nothing was said while the port was held; once, when it closed.
    QCOMPARE(F().window.status.last(), Found);
    Close();
    QCOMPARE(F().window.status.last(), told.isEmpty() ? Found : told);
    QCOMPARE(F().Sent(), (QStringList{"I?", command}));
}

void StrayRepliesTest::droppedRepliesAreToldOncePerActivity() {
    const QString two = QStringLiteral("2 stray replies from the instrument were dropped");
    QCOMPARE(Open(), qint16(1));
    F().simulator.QueueRawReplies({Replies({"VOLT", "DC BEEP-ON"}), Replies({"HOLD", "OHM"})});
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("M?"), reply), qint16(1));
    QCOMPARE(F().link.Transact(QStringLiteral("F?"), reply), qint16(1));
    QCOMPARE(reply, QStringLiteral("OHM"));
    Close();
    QCOMPARE(Said(two), 1);
    Close(); // a port already closed ends no activity
    // The next activity dropped nothing: it says nothing of it.
    QCOMPARE(Open(), qint16(1));
    ExpectOwnReadings(1);
    Close();
    QCOMPARE(Said(two), 1);
    QCOMPARE(F().window.status.filter(QStringLiteral("stray")).size(), 1);
}

void StrayRepliesTest::lateReplyIsNeverALaterAnswer_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("nextOpening");

    // Some late replies are recognisably another command's answer; others have no known form,
    // which only the return to step keeps from being read as an answer.
    for (const char *command : {"F?", "S?", "R?", "VO", "I?"}) {
        QTest::addRow("%s, next opening", command) << command << true;
        QTest::addRow("%s, same opening", command) << command << false;
    }
}

void StrayRepliesTest::lateReplyIsNeverALaterAnswer() {
    QFETCH(QString, command);
    QFETCH(bool, nextOpening);

    QCOMPARE(Open(), qint16(1));
    F().simulator.SetReplyDelayMs(TimeoutMs + 100);
    QString reply;
    QCOMPARE(F().link.Transact(command, reply), qint16(0));
    F().simulator.SetReplyDelayMs(0);
    QCOMPARE(F().prompts.Messages(), QStringList{TimeOutBox});
    if (nextOpening) {
        Close();
        QCOMPARE(Open(), qint16(1));
        QCOMPARE(F().link.IdentityReply, F().simulator.Panel().Execute(QStringLiteral("I?")));
    }
    ExpectOwnReadings(6);
    Close();
    QCOMPARE(Said(QStringLiteral("1 stray reply from the instrument was dropped")), 1);
    QCOMPARE(F().prompts.Messages(), QStringList{TimeOutBox});
    // Back in step by identity queries (the opening's own, or one sent first; one more when
    // the late reply was itself an identity) before any reading was asked for.
    const QStringList received = F().Sent();
    const qsizetype firstReading = received.indexOf(QStringLiteral("S?"), 2);
    QVERIFY(firstReading >= 3);
    QCOMPARE(received.first(2), (QStringList{"I?", command}));
    QCOMPARE(received.mid(2, firstReading - 2),
             QStringList(firstReading - 2, QStringLiteral("I?")));
    QCOMPARE(received.mid(firstReading), QStringList(6, QStringLiteral("S?")));
}

void StrayRepliesTest::lateSecondReplyOfACommandHoldingACr_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("nextOpening");
    QTest::addColumn<int>("dropped");

    // The close takes a second reply that is there; a later one is the next opening's.
    QTest::newRow("at once, next opening") << 0 << true << 0;
    QTest::newRow("after the close's wait, next opening") << TimeoutMs / 2 << true << 1;
    // In the same opening, the next command finds a reply owed: "I?" goes first.
    QTest::newRow("at once, same opening") << 0 << false << 1;
    QTest::newRow("after the close's wait, same opening") << TimeoutMs / 2 << false << 1;
}

void StrayRepliesTest::lateSecondReplyOfACommandHoldingACr() {
    QFETCH(int, delayMs);
    QFETCH(bool, nextOpening);
    QFETCH(int, dropped);

    QCOMPARE(Open(), qint16(1));
    DelayReplyAfter("F?", delayMs);
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("F?\rXX"), reply), qint16(1));
    QCOMPARE(reply, QStringLiteral("VOLT"));
    if (delayMs == 0)
        QTRY_VERIFY(BytesWaiting() > 0);
    if (nextOpening) {
        Close();
        QCOMPARE(Open(), qint16(1));
    }
    ExpectOwnReadings(6);
    Close();
    QCOMPARE(F().window.status.filter(QStringLiteral("stray")),
             dropped == 0 ? QStringList()
                          : QStringList{"1 stray reply from the instrument was dropped"});
    QVERIFY2(F().prompts.shown.isEmpty(), qPrintable(F().prompts.Messages().join('\n')));
    const QStringList sixReadings(6, QStringLiteral("S?"));
    QCOMPARE(F().Sent(), QStringList({"I?", "F?", "XX", "I?"}) + sixReadings);
}

void StrayRepliesTest::closeWaitsOneReplyTimeForOwedReplies_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("dropped"); // by the next opening

    QTest::newRow("at once") << 0 << 0;
    // Later: left to the next opening, which drops it.
    QTest::newRow("later") << TimeoutMs / 2 << 1;
}

void StrayRepliesTest::closeWaitsOneReplyTimeForOwedReplies() {
    QFETCH(int, delayMs);
    QFETCH(int, dropped);

    // As at the exit: the keys are given back with no reply read.
    QCOMPARE(Open(), qint16(1));
    F().simulator.SetReplyDelayMs(delayMs);
    QCOMPARE(F().serial.SendLine(QStringLiteral("L1")), quint32(0));
    QVERIFY(F().simulator.WaitForCommands(2, 10000));
    F().simulator.SetReplyDelayMs(0);
    if (delayMs == 0)
        QTRY_VERIFY(BytesWaiting() > 0);
    F().system.waitCursorSeen = false;
    Close();
    QVERIFY(F().system.waitCursorSeen);
    QVERIFY(!F().prompts.waitPointer);

    QCOMPARE(Open(), qint16(1));
    ExpectOwnReadings(2);
    Close();
    QCOMPARE(F().window.status.filter(QStringLiteral("stray")).size(), dropped);
    QVERIFY(F().prompts.shown.isEmpty());
}

void StrayRepliesTest::resynchronisationThatTimesOutFailsTheCommand() {
    QCOMPARE(Open(), qint16(1));
    F().simulator.SetReplyDelayMs(TimeoutMs + 100);
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("R?"), reply), qint16(0));
    // Silent from now: the identity query that would bring the line back gets no reply.
    F().simulator.SetReplying(false);
    QString reading = QStringLiteral("kept");
    QCOMPARE(F().link.QueryMeasure(reading), qint16(0));
    QCOMPARE(reading, QStringLiteral("kept"));
    QCOMPARE(F().link.ReplyComplete, qint16(0));
    QCOMPARE(F().prompts.Messages(), (QStringList{TimeOutBox, TimeOutBox}));
    // The reading was not asked for on a line out of step.
    QCOMPARE(F().Sent(), (QStringList{"I?", "R?", "I?"}));

    // The instrument answers again: the next query goes back in step first.
    F().simulator.SetReplyDelayMs(0);
    F().simulator.SetReplying(true);
    ExpectOwnReadings(3);
    QCOMPARE(F().Sent().mid(3), (QStringList{"I?", "S?", "S?", "S?"}));
}

void StrayRepliesTest::lateIdentityIsNotTakenForTheNextOne() {
    // An opening's identity comes only once the next opening has begun, whose own "I?" is
    // answered with garbage: the older identity must not stand for the newer one, or the
    // garbage would be read as the first reading.
    QCOMPARE(Open(), qint16(1));
    Close();
    F().simulator.SetReplyDelayMs(TimeoutMs + 500);
    QCOMPARE(Open(), qint16(0));
    F().simulator.SetReplyDelayMs(0);
    F().simulator.QueueRawReplies({Replies({"garbage"})});
    QCOMPARE(Open(), qint16(0));
    QCOMPARE(F().prompts.Messages(), (QStringList{TimeOutBox, TimeOutBox}));
    QCOMPARE(Open(), qint16(1));
    ExpectOwnReadings(3);
    QCOMPARE(F().Sent(), (QStringList{"I?", "I?", "I?", "I?", "S?", "S?", "S?"}));
}

void StrayRepliesTest::lateReplyLostWhileClosedCostsNoTimeOut() {
    // A reply that comes while the port is closed is lost: the next opening waits for it only
    // so long, then takes its own identity.
    QCOMPARE(Open(), qint16(1));
    F().simulator.SetReplyDelayMs(TimeoutMs + 300);
    QString reading;
    QCOMPARE(F().link.QueryMeasure(reading), qint16(0));
    Close();
    F().simulator.SetReplyDelayMs(0);
    QTRY_VERIFY_WITH_TIMEOUT(F().simulator.Idle(), 10000);
    QCOMPARE(Open(), qint16(1));
    ExpectOwnReadings(2);
    QCOMPARE(F().prompts.Messages(), QStringList{TimeOutBox});
}

void StrayRepliesTest::unaskedRepliesPutTheLineOutOfStep_data() {
    QTest::addColumn<QByteArray>("replies"); // to "M?"
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("before"); // what goes out before the readings

    // Whole replies that came unasked are dropped before the next command goes out.
    const QString one = QStringLiteral("1 stray reply from the instrument was dropped");
    const QStringList dropped = {"I?", "M?"};
    QTest::newRow("extra DC1") << QByteArray("DC BEEP-ON\x11\x11") << one << dropped;
    QTest::newRow("extra reply of no known form")
        << QByteArray("DC BEEP-ON\x11OK\x11") << one << dropped;
    QTest::newRow("the same reply twice") << QByteArray("DC BEEP-ON\x11"
                                                        "DC BEEP-ON\x11")
                                          << one << dropped;
    // Its end is not known: the line is out of step, and "I?" brings it back. The extra part
    // runs into the identity's reply, which still names the instrument.
    QTest::newRow("part of an extra reply")
        << QByteArray("DC BEEP-ON\x11OK") << QString() << QStringList{"I?", "M?", "I?"};
}

void StrayRepliesTest::unaskedRepliesPutTheLineOutOfStep() {
    QFETCH(QByteArray, replies);
    QFETCH(QString, told);
    QFETCH(QStringList, before);

    QCOMPARE(Open(), qint16(1));
    F().simulator.QueueRawReplies({replies});
    QString reply;
    QCOMPARE(F().link.Transact(QStringLiteral("M?"), reply), qint16(1));
    QCOMPARE(reply, QStringLiteral("DC BEEP-ON"));
    // What came after the answer is there before the next command goes out.
    QTRY_VERIFY(BytesWaiting() > 0);
    ExpectOwnReadings(6);
    Close();
    QCOMPARE(F().window.status.filter(QStringLiteral("stray")),
             told.isEmpty() ? QStringList() : QStringList{told});
    const QStringList sixReadings(6, QStringLiteral("S?"));
    QCOMPARE(F().Sent(), before + sixReadings);
    QVERIFY(F().prompts.shown.isEmpty());
}

// Every reply reaches the program through the transaction, which tells answers from stray
// replies: no other module reads one, and the exit's "L1" is the one line sent without it.
void StrayRepliesTest::onlyTheTransactionReadsReplies() {
    static const QRegularExpression reads(QStringLiteral("\\bReadReply(Before)?\\("));
    static const QRegularExpression sends(QStringLiteral("\\bSendLine\\("));
    QStringList readers;
    QStringList senders;
    QDirIterator sources(QStringLiteral(AMPELIO_SOURCES),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QFileInfo source(sources.next());
        // The serial layer itself.
        if (source.baseName() == QLatin1String("RS232"))
            continue;
        QFile file(source.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(reads))
            readers << source.fileName();
        if (text.contains(sends))
            senders << source.fileName();
    }
    senders.sort();
    QCOMPARE(readers, QStringList{"Protocol.cpp"});
    QCOMPARE(senders, (QStringList{"ExitSequence.cpp", "Protocol.cpp"}));
}

QTEST_MAIN(StrayRepliesTest)
#include "tst_strayreplies.moc"
