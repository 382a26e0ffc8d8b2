// The simulated instrument's hostile mode: counting readings, each fault as it shows on the
// line, the record of the replies meant, a schedule that a seed repeats, and the program's
// options for it.
#include "Kv5270Simulator.h"
#include "link/RS232.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

// Lets ReplyFault serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(ReplyFault)

namespace {

// DC1 (0x11) ends each reply, and Exchange counts these bytes.
constexpr char Dc1 = 17;
// Given to the simulator as the fault timeout; lateReplyMissesTheTimeOut expects the late reply to
// take longer than this.
constexpr int TimeoutMs = 200;

} // namespace

class HostileSimulatorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faultOnTheLine_data();
    void faultOnTheLine();
    void lateReplyMissesTheTimeOut();
    void countingGoesOnAcrossFaults();
    void seedRepeatsTheSchedule();
    void program();

private:
    // Sends a command and takes the raw bytes that come back until count DC1s have arrived.
    QByteArray Exchange(const QByteArray &command, int count);

    // Both are created fresh in init and dropped in cleanup for every test.
    std::unique_ptr<Kv5270Simulator> m_simulator;
    std::unique_ptr<RS232> m_serial;
};

void HostileSimulatorTest::init() {
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    // With counting on, successive S? replies go 1.000 V, 2.000 V, 3.000 V, as
    // countingGoesOnAcrossFaults checks.
    m_simulator->SetCountingReadings(true);
    m_simulator->SetFaultSchedule(1, 0, TimeoutMs);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
    m_serial = std::make_unique<RS232>();
    // OpenComPort returns 0 on success.
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
}

void HostileSimulatorTest::cleanup() {
    // The port is closed first, before the simulator behind its terminal goes away.
    m_serial.reset();
    m_simulator.reset();
}

// A send failure returns a marker text instead of failing outright, so the caller's comparison
// fails and shows it.
QByteArray HostileSimulatorTest::Exchange(const QByteArray &command, int count) {
    if (m_serial->SendLine(QString::fromLatin1(command)) != 0)
        return "<line error>";
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // Stops once count DC1s have arrived or after 30 s, so a reply that never comes gives partial
    // bytes instead of a hang; with count 2, "1.000 V\x11\x11" ends the loop at the second DC1.
    while (bytes.count(Dc1) < count && clock.elapsed() < 30000) {
        // The poll waits up to 100 ms and its result is ignored; the inner loop drains bytes until
        // a read fails to return exactly one.
        pollfd entry{m_serial->ComHandle, POLLIN, 0};
        ::poll(&entry, 1, 100);
        char byte;
        while (::read(m_serial->ComHandle, &byte, 1) == 1)
            bytes.append(byte);
    }
    return bytes;
}

void HostileSimulatorTest::faultOnTheLine_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<int>("dc1s");
    QTest::addColumn<QByteArrayList>("lines"); // the forms the bytes may take

    const QByteArray identity = "KV5270 DIGITAL MULTIMETER SIMULATED V1.0\x11";
    // dc1s is the number of terminators to wait for: Twice sends the reply twice, so it waits for
    // 2.
    QTest::newRow("none") << QByteArray("S?") << ReplyFault::None << 1
                          << QByteArrayList{"1.000 V\x11"};
    QTest::newRow("twice") << QByteArray("S?") << ReplyFault::Twice << 2
                           << QByteArrayList{"1.000 V\x11"
                                             "1.000 V\x11"};
    QTest::newRow("extra DC1") << QByteArray("S?") << ReplyFault::ExtraDc1 << 2
                               << QByteArrayList{"1.000 V\x11\x11"};
    // Split sends the reply in pieces, but once Exchange joins them the bytes match an unfaulted
    // reply.
    QTest::newRow("split") << QByteArray("S?") << ReplyFault::Split << 1
                           << QByteArrayList{"1.000 V\x11"};
    // Another command's answer first, of a kind the query itself never gets.
    QTest::newRow("foreign before a reading")
        << QByteArray("S?") << ReplyFault::Foreign << 2
        << QByteArrayList{identity + "1.000 V\x11", "VOLT\x11"
                                                    "1.000 V\x11"};
    // The foreign answer is one of two other kinds, and each kind is listed as a possible form.
    QTest::newRow("foreign before an identity")
        << QByteArray("I?") << ReplyFault::Foreign << 2
        << QByteArrayList{"VOLT\x11" + identity, "0.000 V\x11" + identity};
    QTest::newRow("foreign before a state word")
        << QByteArray("D?") << ReplyFault::Foreign << 2
        << QByteArrayList{identity + "NORMAL\x11", "0.000 V\x11NORMAL\x11"};
    // Garbage replaces the reply with one of these malformed texts, still ending in one DC1.
    QTest::newRow("garbage") << QByteArray("S?") << ReplyFault::Garbage << 1
                             << QByteArrayList{"garbage\x11", "1.2.3 V\x11", "1,5 V\x11",
                                               "nan V\x11",   "12 VV\x11",   "-\x11",
                                               "V\x11",       " #?\x11"};
}

void HostileSimulatorTest::faultOnTheLine() {
    QFETCH(QByteArray, command);
    QFETCH(ReplyFault, fault);
    QFETCH(int, dc1s);
    QFETCH(QByteArrayList, lines);
    // Each foreign kind and garbage text is drawn in turn over a few seeds.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        // The setters are called again for every seed, ClearRecords leaves this round's reply as
        // the only record, and every round expects the same texts again.
        m_simulator->SetCountingReadings(true);
        m_simulator->SetFaultSchedule(seed, 0, TimeoutMs);
        m_simulator->ClearRecords();
        // The queued fault applies to the next reply.
        m_simulator->QueueFaults({fault});
        const QByteArray bytes = Exchange(command, dc1s);
        QVERIFY2(lines.contains(bytes), bytes.constData());
        const QList<SentReply> sent = m_simulator->SentReplies();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).command, command);
        // Example: with ExtraDc1 and the text "1.000 V", the bytes must end in "1.000 V\x11\x11";
        // with Foreign, the record holds the command's own answer, which comes last.
        QCOMPARE(sent.at(0).fault, fault);
        // The record holds what stands for the answer: the garbage when it replaced it.
        QVERIFY(bytes.endsWith(sent.at(0).text.toLatin1() + Dc1 +
                               (fault == ReplyFault::ExtraDc1 ? QByteArray(1, Dc1) : "")));
    }
}

void HostileSimulatorTest::lateReplyMissesTheTimeOut() {
    // The late reply still arrives, because Exchange waits up to 30 s, longer than the timeout.
    m_simulator->QueueFaults({ReplyFault::Late, ReplyFault::None});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Exchange("S?", 1), QByteArray("1.000 V\x11"));
    QVERIFY(clock.elapsed() > TimeoutMs);
    // The instrument answers in order: the next reply comes after the late one.
    QCOMPARE(Exchange("F?", 1), QByteArray("VOLT\x11"));
}

void HostileSimulatorTest::countingGoesOnAcrossFaults() {
    // The count goes on through the garbage reply, so the third reading is 3.000 V.
    m_simulator->QueueFaults({ReplyFault::None, ReplyFault::Garbage, ReplyFault::None});
    QCOMPARE(Exchange("S?", 1), QByteArray("1.000 V\x11"));
    // Only the start is checked, since the garbage text varies.
    QVERIFY(!Exchange("S?", 1).startsWith("2.000 V"));
    QCOMPARE(Exchange("S?", 1), QByteArray("3.000 V\x11"));
    QCOMPARE(Exchange("F?", 1), QByteArray("VOLT\x11"));
    QStringList texts;
    for (const SentReply &reply : m_simulator->SentReplies())
        texts << QString::fromLatin1(reply.command) + QLatin1Char('=') + reply.text;
    QCOMPARE(texts.at(0), QStringLiteral("S?=1.000 V"));
    QVERIFY(texts.at(1).startsWith(QLatin1String("S?=")));
    QVERIFY(texts.at(1) != QStringLiteral("S?=2.000 V"));
    QCOMPARE(texts.mid(2), (QStringList{"S?=3.000 V", "F?=VOLT"}));
}

void HostileSimulatorTest::seedRepeatsTheSchedule() {
    // Draws 200 faults from a standalone schedule; an empty list of kinds lets every kind come up,
    // as the checks below show.
    const auto faults = [](quint32 seed, const QList<ReplyFault> &kinds) {
        ReplyFaults schedule;
        schedule.SetSchedule(seed, 50);
        schedule.SetKinds(kinds);
        QList<ReplyFault> drawn;
        for (int i = 0; i < 200; ++i)
            drawn << schedule.Next();
        return drawn;
    };
    const QList<ReplyFault> first = faults(42, {});
    QCOMPARE(faults(42, {}), first);
    QVERIFY(faults(43, {}) != first);
    // Every kind comes up, and about half the replies are sound.
    for (int kind = int(ReplyFault::None); kind <= int(ReplyFault::Garbage); ++kind)
        QVERIFY2(first.contains(ReplyFault(kind)), qPrintable(FaultName(ReplyFault(kind))));
    // The loop takes the enum values from None to Garbage as consecutive integers; with 200 draws,
    // "about half" means between 61 and 139 sound replies.
    const auto sound = first.count(ReplyFault::None);
    QVERIFY(sound > 60 && sound < 140);
    // Only the kinds named come up, when some are.
    const std::optional<QList<ReplyFault>> named = FaultsNamed(QStringLiteral("late, extra-dc1"));
    QCOMPARE(named, (QList<ReplyFault>{ReplyFault::Late, ReplyFault::ExtraDc1}));
    const QList<ReplyFault> some = faults(42, *named);
    // The same seed gives the same number of sound replies whatever kinds are named; only the
    // choice among faulted kinds changes.
    QCOMPARE(some.count(ReplyFault::None), sound);
    QCOMPARE(some.count(ReplyFault::Late) + some.count(ReplyFault::ExtraDc1), 200 - sound);
    QVERIFY(some.contains(ReplyFault::Late) && some.contains(ReplyFault::ExtraDc1));
    QVERIFY(!FaultsNamed(QStringLiteral("late,slow")));
    QVERIFY(!FaultsNamed(QString()));
}

void HostileSimulatorTest::program() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString replies = folder.filePath(QStringLiteral("replies.txt"));
    QProcess simulator;
    // At 100 percent every reply is faulted, using only split or garbage, and each reply is
    // written to the replies file.
    simulator.start(QStringLiteral(SIMULATOR_PROGRAM),
                    {QStringLiteral("--no-pacing"), QStringLiteral("--counting"),
                     QStringLiteral("--fault-seed"), QStringLiteral("9"),
                     QStringLiteral("--fault-percent"), QStringLiteral("100"),
                     QStringLiteral("--fault-timeout-ms"), QStringLiteral("100"),
                     QStringLiteral("--faults"), QStringLiteral("split,garbage"),
                     QStringLiteral("--replies"), replies});
    QVERIFY(simulator.waitForStarted());
    // The simulator's first line on standard output is its terminal path.
    QTRY_VERIFY_WITH_TIMEOUT(simulator.canReadLine(), 10000);
    const QString path = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    m_serial = std::make_unique<RS232>();
    QCOMPARE(m_serial->OpenComPort(path + QLatin1Char(':')), qint16(0));
    // Only a DC1 is required, since garbage texts vary.
    for (int i = 0; i < 6; ++i)
        QVERIFY(Exchange("S?", 1).contains(Dc1));
    // The port is closed first; the simulator is expected to end with exit code 0 after terminate.
    m_serial->CloseComPort();
    simulator.terminate();
    QVERIFY(simulator.waitForFinished(10000));
    QCOMPARE(simulator.exitCode(), 0);

    QFile file(replies);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Six lines end in a newline, so the split gives seven parts, the last one empty.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 7);
    for (int i = 0; i < 6; ++i) {
        // Each line holds the command, the fault name and the text, separated by tabs.
        const QList<QByteArray> fields = lines.at(i).split('\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0), QByteArray("S?"));
        // Every reply has a fault at a hundred percent, of the kinds named.
        QVERIFY(fields.at(1) == "split" || fields.at(1) == "garbage");
        // A split reply keeps the counted reading, and garbage replies still advance the count, so
        // reply i reads (i+1).000 V.
        if (fields.at(1) != "garbage")
            QCOMPARE(fields.at(2), QByteArray::number(i + 1) + ".000 V");
    }

    QProcess help;
    // The help text must list each option used above.
    help.start(QStringLiteral(SIMULATOR_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char *option : {"--counting", "--fault-seed", "--fault-percent",
                               "--fault-timeout-ms", "--faults", "--replies"})
        QVERIFY2(text.contains(option), option);
}

QTEST_GUILESS_MAIN(HostileSimulatorTest)
#include "tst_hostilesim.moc"
