// The command line beside a running window, over a private session bus: on the window's port
// its exchanges go through the window's typed interface (the reading lands in the window's
// list), a busy window gives the port's code, the window's failures give theirs, a log is
// refused there, and any other device is opened directly.
#include "ProcessRun.h"
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"
#include "acquisition/Acquisition.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QtTest>

namespace {

// Chooses the setup that windowFailuresGiveTheirCodes applies before the command line runs: a
// simulator that names another instrument, one that answers the identity query and then stays
// silent, or a window list already filled to its limit.
enum class Failure { WrongIdentity, SilentAfterIdentity, FullList };

} // namespace

class TestCliWindow : public QObject {
    Q_OBJECT
private slots:
    // The window runs inside this process, so this locale decides how it formats numbers; the
    // expected list lines such as "0.01234\t1" rely on a decimal point.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Each row gets a new fixture, so a window, simulator and list that start empty.
    void init();
    // Destroying the fixture between rows means no row sees another's list lines, received
    // commands or open port.
    void cleanup() { m_fixture.reset(); }

    void exchangesGoThroughTheWindow_data();
    void exchangesGoThroughTheWindow();
    void repliesThroughTheWindow_data();
    void repliesThroughTheWindow();
    void busyWindowGivesThePortsCode();
    void windowFailuresGiveTheirCodes_data();
    void windowFailuresGiveTheirCodes();
    void logAndServeRefuseTheWindowsPort_data();
    void logAndServeRefuseTheWindowsPort();
    void portsNamesTheWindowsPort();
    void anotherDeviceIsOpenedDirectly();

private:
    // Valid only between init and cleanup, while m_fixture holds a fixture.
    ProgramFixture &F() { return *m_fixture; }
    // Runs the command line to its end with "--port" and the port put before the other arguments.
    // XDG_CONFIG_HOME points at the temporary directory, so no user settings reach the run.
    ProcessRun Cli(const QString &port, const QStringList &arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        return RunToEnd(QStringLiteral(AMPELIO_CLI), QStringList{"--port", port} + arguments,
                        environment);
    }

    // One empty directory is shared by every run in this test object.
    QTemporaryDir m_config;
    std::unique_ptr<ProgramFixture> m_fixture;
};

// Pacing is turned off so the simulator answers without delay. The window's typed service must be
// registered on the session bus; otherwise the command line would not find the window and would
// open the port itself.
void TestCliWindow::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
    QVERIFY2(F().program->TypedService().Register(QDBusConnection::sessionBus()),
             qPrintable(F().program->TypedService().ErrorString()));
}

// out only has to appear somewhere in standard output. sent starts with the window's own "I?"
// detection. For example, "identify" sends "I?" twice: once to detect the instrument and once as
// the command. The queued "12.34 mV" reading becomes 0.01234 V, which is stored in the list as
// "0.01234\t1".
void TestCliWindow::exchangesGoThroughTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("listLines");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("read") << QStringList{"read"} << "0.01234 V\n"
                          << QStringList{"0.01234\t1"} << QStringList{"I?", "S?"};
    QTest::newRow("read, JSON") << QStringList{"read", "--json"} << "\"reading\":\"12.34 mV\""
                                << QStringList{"0.01234\t1"} << QStringList{"I?", "S?"};
    QTest::newRow("send a reading query") << QStringList{"send", "S?"} << "12.34 mV\n"
                                          << QStringList{"0.01234\t1"} << QStringList{"I?", "S?"};
    QTest::newRow("send") << QStringList{"send", "F?"} << "VOLT\n"
                          << QStringList() << QStringList{"I?", "F?"};
    QTest::newRow("identify") << QStringList{"identify"}
                              << "KV5270 DIGITAL MULTIMETER SIMULATED V1.0\n"
                              << QStringList() << QStringList{"I?", "I?"};
    QTest::newRow("state") << QStringList{"state", "--json"} << "\"function_name\":\"VOLT\""
                           << QStringList() << QStringList{"I?", "F?", "M?", "R?", "D?"};
}

// Every row queues one reading. Only the rows that send "S?" use it, and only those rows add a
// list line. Each row must also leave the window's status at "Ready" with no prompt shown.
void TestCliWindow::exchangesGoThroughTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QStringList, listLines);
    QFETCH(QStringList, sent);
    F().simulator.QueueReadings({QStringLiteral("12.34 mV")});

    const ProcessRun run = Cli(F().simulator.TerminalPath(), arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QCOMPARE(F().ListLines(), listLines);
    QCOMPARE(F().ReceivedLines(), sent);
    QCOMPARE(F().Window().StatusLines().constLast(), QStringLiteral("Ready"));
    QVERIFY(F().prompts.shown.isEmpty());
}

// Replies that are not readings give code 6, but the window still adds a line with the value it
// could take from them. For example, "1.2.3 V" is stored as 1.2, while "garbage", "nan V" and an
// empty reply are stored as 0. Unit prefixes are applied as the text shows them: "1.005KOhm"
// becomes 1005.
void TestCliWindow::repliesThroughTheWindow_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("listLine"); // the window's, as for any one-shot

    for (const auto &[reply, valueText] :
         {std::pair{"garbage", "0"}, {"1.2.3 V", "1.2"}, {"nan V", "0"}, {"", "0"}}) {
        QTest::addRow("read, \"%s\"", reply) << QString(reply) << QStringList{"read", "--json"} << 6
                                             << "" << QString(valueText) + "\t1";
    }
    QTest::newRow("send a reading query, not a reading")
        << "1,5 V" << QStringList{"send", "S?"} << 6 << ""
        << "1\t1";
    QTest::newRow("read, kilohms as the text shows")
        << "1.005KOhm" << QStringList{"read", "--json"} << 0 << "\"value\":1005}"
        << "1005\t1";
    QTest::newRow("read, megohms as the text shows")
        << "8.2 MOhm" << QStringList{"read"} << 0 << "8200000 Ohm\n"
        << "8200000\t1";
}

// For code 6 the error must quote the raw reply. Every row leads to exactly one detection and one
// reading query.
void TestCliWindow::repliesThroughTheWindow() {
    QFETCH(QString, reply);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, listLine);
    F().simulator.QueueReadings({reply});

    const ProcessRun run = Cli(F().simulator.TerminalPath(), arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    if (code == 6)
        QVERIFY2(
            run.err.contains(QStringLiteral("The instrument's reply is not a reading: ") + reply),
            qPrintable(run.err));
    QCOMPARE(F().ListLines(), QStringList{listLine});
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "S?"}));
}

// The one-shot option is turned off and the interval and count are set, so a long series starts.
// The wait ends only once the window holds the port open.
void TestCliWindow::busyWindowGivesThePortsCode() {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZCompteMesures")->setText(QStringLiteral("9999"));
    F().ClickRun();
    QTRY_VERIFY(F().program->SerialPort().ComHandle >= 0);

    // The window is busy, so the command line gets code 2 and must not stop the series or close
    // the port.
    const ProcessRun run = Cli(F().simulator.TerminalPath(), {"read"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("the running window: the port is in use by the "
                                             "program")),
             qPrintable(run.err));
    QVERIFY(F().program->SerialPort().ComHandle >= 0); // the series goes on
    // Run is clicked a second time while the series is still running.
    F().ClickRun();
}

// The codes are 3 when a different instrument answers, with only "I?" sent, and 4 when there is no
// answer after detection, with the first command sent unanswered. For a full list the code is 2
// and nothing is sent: the window refuses before it opens the port.
void TestCliWindow::windowFailuresGiveTheirCodes_data() {
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("another instrument") << Failure::WrongIdentity << QStringList{"read"} << 3
                                        << "no KV5270 answered on" << QStringList{"I?"};
    QTest::newRow("another instrument, command")
        << Failure::WrongIdentity << QStringList{"send", "F?"} << 3 << "no KV5270 answered on"
        << QStringList{"I?"};
    QTest::newRow("silent after detection")
        << Failure::SilentAfterIdentity << QStringList{"read"} << 4
        << "the instrument did not answer within 5 s" << QStringList{"I?", "S?"};
    QTest::newRow("silent after detection, state")
        << Failure::SilentAfterIdentity << QStringList{"state"} << 4
        << "the instrument did not answer within 5 s" << QStringList{"I?", "F?"};
    QTest::newRow("full list") << Failure::FullList << QStringList{"read"} << 2
                               << "the measurement list is full" << QStringList();
}

void TestCliWindow::windowFailuresGiveTheirCodes() {
    QFETCH(Failure, failure);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QStringList, sent);
    switch (failure) {
    case Failure::WrongIdentity:
        F().simulator.SetIdentity(QStringLiteral("KV5271"));
        break;
    case Failure::SilentAfterIdentity:
        // The queued identity reply is followed by an empty one, so the command after detection
        // gets no answer. The shorter timeout keeps the wait brief, while the expected text still
        // names 5 s.
        F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
        F().simulator.QueueRawReplies(
            {QByteArray("KV5270 DIGITAL MULTIMETER SIMULATED V1.0\x11"), QByteArray()});
        break;
    case Failure::FullList:
        // The list is filled with lines "1\t1" through "1\t" followed by MaxListLines, so the
        // window's next reading has no room.
        for (int line = 1; line <= Acquisition::MaxListLines; ++line)
            F().Window().AppendListLine(QStringLiteral("1\t%1").arg(line));
        break;
    }

    const ProcessRun run = Cli(F().simulator.TerminalPath(), arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    QVERIFY2(run.err.contains(QStringLiteral("the running window: ") + error), qPrintable(run.err));
    // The window's own exchange, none of the command line's.
    QCOMPARE(F().ReceivedLines(), sent);
    // After each failure the window has closed the port again.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

void TestCliWindow::logAndServeRefuseTheWindowsPort_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("log") << QStringList{"log", "--count", "1"};
    QTest::newRow("serve") << QStringList{"serve"};
}

// Both commands are turned away with code 2 before any byte reaches the simulator.
void TestCliWindow::logAndServeRefuseTheWindowsPort() {
    QFETCH(QStringList, arguments);
    const ProcessRun run = Cli(F().simulator.TerminalPath(), arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("the Ampelio window uses")), qPrintable(run.err));
    QVERIFY(F().simulator.Commands().isEmpty());
}

// "ports" is run without "--port". Among its output lines, the simulator's terminal must be marked
// as the window's port.
void TestCliWindow::portsNamesTheWindowsPort() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), {"ports"}, environment);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.out.split(QLatin1Char('\n'))
            .contains(F().simulator.TerminalPath() + QStringLiteral(": the Ampelio window's port")),
        qPrintable(run.out));
    QVERIFY(F().simulator.Commands().isEmpty());
}

// A second simulator is on a port the window does not hold, so the command line opens it itself
// and sends two commands. The window's simulator and list stay untouched.
void TestCliWindow::anotherDeviceIsOpenedDirectly() {
    Kv5270Simulator other;
    other.SetPacing(false);
    QVERIFY2(other.Start(), qPrintable(other.ErrorString()));
    const ProcessRun run = Cli(other.TerminalPath(), {"read"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(other.Commands().size(), 2);
    QVERIFY(F().simulator.Commands().isEmpty());
    QCOMPARE(F().ListLines(), QStringList());
}

QTEST_MAIN(TestCliWindow)
#include "tst_cliwindow.moc"
