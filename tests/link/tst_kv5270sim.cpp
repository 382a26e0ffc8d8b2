// The simulated instrument: its front panel, its pace on the line, its misbehaviour on demand
// and its program, through the real serial layer on a pseudo-terminal.
#include "Kv5270Simulator.h"
#include "link/RS232.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Set in the environment of this program when it runs as a process that holds a terminal until
// it is killed; it says "held" on its output once it holds it.
const char HolderVariable[] = "TST_KV5270SIM_HOLDER";

// The terminal's exclusive flag as a new opener finds it: 1 set, 0 clear, -1 when the opening
// itself is refused (as it is for an unprivileged opener while the flag is set).
int ExclusiveFlag(const QString &path) {
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the terminal from
    // becoming this process's controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int exclusive = 0;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    // If the ioctl fails, exclusive stays 0 and the answer is 0.
    return exclusive != 0 ? 1 : 0;
}

} // namespace

// Drives the simulator through the real RS232 class on its pseudo-terminal, then checks both the
// replies and what the simulator recorded.
class SimulatorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panel_data();
    void panel();
    void readingsWander_data();
    void readingsWander();
    void couplingOnlyWhereTheFunctionHasOne();
    void keysPressedAtTheInstrumentLeaveTheLineQuiet();
    void pacingKeepsTheLinePace();
    void noisyRepliesCarryControlCharacters();
    void lateReplyWaits();
    void silentSimulatorRecordsCommands();
    void killedHolderDoesNotLockOutTheNextOpener();
    void program();

private:
    // Sends one command and reads one reply. It returns marker strings instead of replies, so a
    // single QCOMPARE shows which way the exchange failed.
    QString Transact(const QString &command, qint16 *complete = nullptr);

    std::unique_ptr<Kv5270Simulator> m_simulator;
    std::unique_ptr<RS232> m_serial;
};

// Pacing is off by default so that a test does not wait out the byte times; pacingKeepsTheLinePace
// turns it back on.
void SimulatorTest::init() {
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    // The panel's arithmetic is checked on exact inputs; readingsWander turns the drift back on.
    m_simulator->SetWandering(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
    m_serial = std::make_unique<RS232>();
    // The port is named as the terminal path with a trailing colon; 0 means the port opened.
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
}

// The serial port is closed before the simulator takes its terminal away.
void SimulatorTest::cleanup() {
    m_serial.reset();
    m_simulator.reset();
}

QString SimulatorTest::Transact(const QString &command, qint16 *complete) {
    qint16 replyComplete = 0;
    QString reply;
    // Any nonzero status from the send or the read counts as a line error. In that case *complete
    // is left as it was.
    if (m_serial->SendLine(command) != 0 || m_serial->ReadReply(reply, replyComplete) != 0)
        return QStringLiteral("<line error>");
    if (complete)
        *complete = replyComplete;
    // A reply counts only when ReadReply marked it complete with 1; anything else reads as a
    // time-out.
    return replyComplete == 1 ? reply : QStringLiteral("<time-out>");
}

void SimulatorTest::panel_data() {
    // Commands in order ("=x" sets the input quantity to x), then the query and its reply.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("reply");

    QTest::newRow("identity") << QStringList() << "I?"
                              << "KV5270 DIGITAL MULTIMETER SIMULATED V1.0";
    QTest::newRow("start: function") << QStringList() << "F?"
                                     << "VOLT";
    QTest::newRow("start: mode") << QStringList() << "M?"
                                 << "DC BEEP-OFF";
    QTest::newRow("start: range") << QStringList() << "R?"
                                  << "2 AUTO";
    QTest::newRow("start: display") << QStringList() << "D?"
                                    << "NORMAL";
    // With no "=x" command the input is 1.2345 V, the reading the later rows build on.
    QTest::newRow("start: reading") << QStringList() << "S?"
                                    << "1.2345 V";
    // 0.01234 V is shown in millivolts as 12.34 mV.
    QTest::newRow("millivolts") << QStringList{"=0.01234"} << "S?"
                                << "12.34 mV";
    QTest::newRow("negative volts") << QStringList{"=-42.5"} << "S?"
                                    << "-42.500 V";
    // In autorange, 600 V moves the range up to 5.
    QTest::newRow("autorange follows") << QStringList{"=600"} << "R?"
                                       << "5 AUTO";
    // AN fixes the range at 2, so 600 V leaves it at 2, and the next row shows that this
    // overloads.
    QTest::newRow("manual range kept") << QStringList{"AN", "=600"} << "R?"
                                       << "2";
    QTest::newRow("manual overload") << QStringList{"AN", "=600"} << "S?"
                                     << "O.L";
    // 2000 V is beyond range 5, so even autorange shows O.L.
    QTest::newRow("above every range") << QStringList{"=2000"} << "S?"
                                       << "O.L";
    QTest::newRow("range up") << QStringList{"AN", "R+"} << "R?"
                              << "3";
    // R+ from autorange steps to 3 and leaves autorange, since the reply has no AUTO.
    QTest::newRow("range up from auto") << QStringList{"R+"} << "R?"
                                        << "3";
    // Five steps up from 2 stop at 5.
    QTest::newRow("range up stops at the top") << QStringList{"R+", "R+", "R+", "R+", "R+"} << "R?"
                                               << "5";
    QTest::newRow("range down stops at 1") << QStringList{"R-", "R-", "R-"} << "R?"
                                           << "1";
    // One step down to range 1 is too small for 1.2345 V, so the reading overloads.
    QTest::newRow("range down to overload") << QStringList{"R-"} << "S?"
                                            << "O.L";
    // AY returns to autorange, which picks range 2 again for 1.2345 V.
    QTest::newRow("autorange again") << QStringList{"R-", "AY"} << "R?"
                                     << "2 AUTO";
    QTest::newRow("AC coupling") << QStringList{"AC"} << "M?"
                                 << "AC BEEP-OFF";
    QTest::newRow("AC+DC coupling") << QStringList{"AD", "BY"} << "M?"
                                    << "AC+DC BEEP-ON";
    QTest::newRow("DC again") << QStringList{"AC", "DC"} << "M?"
                              << "DC BEEP-OFF";
    QTest::newRow("beep off") << QStringList{"BY", "BN"} << "M?"
                              << "DC BEEP-OFF";
    QTest::newRow("ampere function") << QStringList{"AM"} << "F?"
                                     << "AMP";
    // A new function brings its own starting reading, here 0.75 A.
    QTest::newRow("amperes") << QStringList{"AM"} << "S?"
                             << "0.7500 A";
    QTest::newRow("milliampere function") << QStringList{"MA"} << "F?"
                                          << "MAMP";
    // Lower-case "mA" is accepted as MA, while "vo" is refused at the end of this table.
    QTest::newRow("restore form of mA") << QStringList{"mA"} << "F?"
                                        << "MAMP";
    QTest::newRow("milliamperes") << QStringList{"mA"} << "S?"
                                  << "12.500 mA";
    QTest::newRow("microamperes") << QStringList{"MA", "=0.0001255"} << "S?"
                                  << "125.50 uA";
    QTest::newRow("ohms") << QStringList{"OH", "=150"} << "S?"
                          << "150.00 Ohm";
    QTest::newRow("kilohms") << QStringList{"OH"} << "S?"
                             << "1.5000 KOhm";
    QTest::newRow("megohms") << QStringList{"OH", "=8.2e6"} << "S?"
                             << "8.200 MOhm";
    // Resistance has no coupling, so "M?" gives only the beep word.
    QTest::newRow("resistance has no coupling") << QStringList{"OH", "BY"} << "M?"
                                                << "BEEP-ON";
    QTest::newRow("diode") << QStringList{"DI"} << "S?"
                           << "0.6200 V";
    QTest::newRow("diode function") << QStringList{"DI"} << "F?"
                                    << "DIODE";
    QTest::newRow("decibels") << QStringList{"DB"} << "S?"
                              << "-3.50 dB";
    QTest::newRow("decibel function") << QStringList{"DB"} << "F?"
                                      << "DB";
    QTest::newRow("celsius") << QStringList{"TC"} << "S?"
                             << "23.5 C";
    QTest::newRow("celsius function") << QStringList{"TC"} << "F?"
                                      << "TDGC";
    QTest::newRow("fahrenheit") << QStringList{"TF"} << "S?"
                                << "74.3 F";
    QTest::newRow("fahrenheit function") << QStringList{"TF"} << "F?"
                                         << "TDGF";
    // HD freezes the shown reading, so the new input of 3.5 V is not shown.
    QTest::newRow("hold freezes") << QStringList{"HD", "=3.5"} << "S?"
                                  << "1.2345 V";
    QTest::newRow("hold shown") << QStringList{"HD"} << "D?"
                                << "HOLD";
    // O1 stores the reading 1.2345 V and subtracts it from later ones: 1.3 - 1.2345 = 0.0655 V,
    // shown as 65.50 mV.
    QTest::newRow("offset relative") << QStringList{"O1", "=1.3"} << "S?"
                                     << "65.50 mV";
    QTest::newRow("offset shown") << QStringList{"O1"} << "D?"
                                  << "REF";
    QTest::newRow("hold and offset") << QStringList{"O1", "HD"} << "D?"
                                     << "HOLD+REF";
    QTest::newRow("O0 clears both") << QStringList{"O1", "HD", "O0"} << "D?"
                                    << "NORMAL";
    QTest::newRow("O0 releases the reading") << QStringList{"HD", "=3.5", "O0"} << "S?"
                                             << "3.5000 V";
    QTest::newRow("new function clears hold") << QStringList{"HD", "OH"} << "D?"
                                              << "NORMAL";
    QTest::newRow("setting reply") << QStringList() << "L0"
                                   << "OK";
    QTest::newRow("unknown command") << QStringList() << "ZZ"
                                     << "ERR";
    QTest::newRow("lower case is unknown") << QStringList() << "vo"
                                           << "ERR";
}

// "=x" entries set the simulator's input directly and never reach the line. Other commands only
// have to avoid a line error; their replies are not checked, and only the last query's reply is
// compared.
void SimulatorTest::panel() {
    QFETCH(QStringList, commands);
    QFETCH(QString, query);
    QFETCH(QString, reply);
    for (const QString &command : std::as_const(commands)) {
        if (command.startsWith(QLatin1Char('=')))
            m_simulator->SetInput(command.mid(1).toDouble());
        else
            QVERIFY(Transact(command) != QLatin1String("<line error>"));
    }
    QCOMPARE(Transact(query), reply);
}

// Each row gives a function command, the unit suffix with its leading blank, and the input around
// which readings drift.
void SimulatorTest::readingsWander_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("input"); // in the unit shown

    QTest::newRow("volts") << "VO"
                           << " V" << 1.2345;
    QTest::newRow("kilohms") << "OH"
                             << " KOhm" << 1.5;
}

void SimulatorTest::readingsWander() {
    QFETCH(QString, function);
    QFETCH(QString, unit);
    QFETCH(double, input);
    m_simulator->SetWandering(true);
    QCOMPARE(Transact(function), QStringLiteral("OK"));
    QSet<QString> distinct;
    // Twenty readings are taken.
    for (int i = 0; i < 20; ++i) {
        const QString reading = Transact(QStringLiteral("S?"));
        QVERIFY2(reading.endsWith(unit), qPrintable(reading));
        bool ok = false;
        // chopped strips the unit with its blank, so the rest must parse as a number: "1.2345 V"
        // less " V" is 1.2345.
        const double value = reading.chopped(unit.size()).toDouble(&ok);
        QVERIFY2(ok, qPrintable(reading));
        // Within the drift's bounds, and in the function's own range and unit.
        QVERIFY2(std::abs(value - input) <= 0.01 * input, qPrintable(reading));
        distinct << reading;
    }
    // At least two of the twenty reading strings differ, so the readings really drift.
    QVERIFY(distinct.size() > 1);
}

// AC coupling set in volts survives a switch to ohms, where DC is refused with ERR, and it is back
// when volts is selected again. L0 and L1 lock and unlock the panel keys.
void SimulatorTest::couplingOnlyWhereTheFunctionHasOne() {
    QCOMPARE(Transact(QStringLiteral("AC")), QStringLiteral("OK"));
    QCOMPARE(Transact(QStringLiteral("OH")), QStringLiteral("OK"));
    QCOMPARE(Transact(QStringLiteral("DC")), QStringLiteral("ERR"));
    QCOMPARE(Transact(QStringLiteral("VO")), QStringLiteral("OK"));
    QCOMPARE(Transact(QStringLiteral("M?")), QStringLiteral("AC BEEP-OFF"));
    QCOMPARE(Transact(QStringLiteral("L0")), QStringLiteral("OK"));
    QVERIFY(m_simulator->Panel().KeysLocked());
    QCOMPARE(Transact(QStringLiteral("L1")), QStringLiteral("OK"));
    QVERIFY(!m_simulator->Panel().KeysLocked());
}

// Keys pressed at the panel change the state without any line traffic: nothing is recorded until
// the three queries, which then see ohms, manual range 2 and beep on.
void SimulatorTest::keysPressedAtTheInstrumentLeaveTheLineQuiet() {
    m_simulator->PressKeys({QStringLiteral("OH"), QStringLiteral("AN"), QStringLiteral("BY")});
    QVERIFY(m_simulator->Commands().isEmpty());
    QCOMPARE(Transact(QStringLiteral("F?")), QStringLiteral("OHM"));
    QCOMPARE(Transact(QStringLiteral("R?")), QStringLiteral("2"));
    QCOMPARE(Transact(QStringLiteral("M?")), QStringLiteral("BEEP-ON"));
    QCOMPARE(m_simulator->Commands().size(), 3);
}

// Pacing makes each byte take ByteTime on the line in both directions.
void SimulatorTest::pacingKeepsTheLinePace() {
    m_simulator->SetPacing(true);
    const auto sent = Clock::now();
    QCOMPARE(Transact(QStringLiteral("S?")), QStringLiteral("1.2345 V"));
    const auto received = Clock::now();
    // "S?" CR out, "1.2345 V" DC1 back: 12 bytes of 10 bits at 4800 baud.
    QVERIFY(received - sent >= 12 * Kv5270Simulator::ByteTime);
    const QList<ReceivedCommand> commands = m_simulator->Commands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().line, QByteArray("S?"));
    // The command is stamped no earlier than the three byte times that "S?" and CR take to arrive.
    QVERIFY(commands.first().time - sent >= 3 * Kv5270Simulator::ByteTime);
}

// With noise on, the simulator adds control characters to its replies. The serial layer still
// returns just "VOLT", marked complete.
void SimulatorTest::noisyRepliesCarryControlCharacters() {
    m_simulator->SetNoisy(true);
    QCOMPARE(m_serial->SendLine(QStringLiteral("F?")), quint32(0));
    qint16 complete = 0;
    QString reply;
    QCOMPARE(m_serial->ReadReply(reply, complete), quint32(0));
    QCOMPARE(reply, QStringLiteral("VOLT"));
    QCOMPARE(complete, qint16(1));
}

// A reply held back 300 ms still arrives complete, within the reply time-out.
void SimulatorTest::lateReplyWaits() {
    m_simulator->SetReplyDelayMs(300);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Transact(QStringLiteral("D?")), QStringLiteral("NORMAL"));
    QVERIFY(clock.elapsed() >= 300);
}

// A simulator that does not reply still records every line. SendLine does not wait for a reply, so
// both lines go out back to back.
void SimulatorTest::silentSimulatorRecordsCommands() {
    m_simulator->SetReplying(false);
    QCOMPARE(m_serial->SendLine(QStringLiteral("S?")), quint32(0));
    // µ goes out as the single Latin-1 byte 0xB5, as the two checks below show.
    QCOMPARE(m_serial->SendLine(QStringLiteral("\u00b5X")), quint32(0));
    QVERIFY(m_simulator->WaitForCommands(2, 10000));
    const QList<ReceivedCommand> commands = m_simulator->Commands();
    QCOMPARE(commands.at(0).line, QByteArray("S?"));
    QCOMPARE(commands.at(1).line, QByteArray("\xb5X"));
    QVERIFY(commands.at(0).time <= commands.at(1).time);
    // The raw bytes keep the CR that ends each line; the recorded commands do not.
    QCOMPARE(m_simulator->ReceivedBytes(), QByteArray("S?\r\xb5X\r"));
    m_simulator->ClearRecords();
    QVERIFY(m_simulator->Commands().isEmpty());
}

// A holder process killed while it has the terminal open with the exclusive flag set must not stop
// the next process from opening it.
void SimulatorTest::killedHolderDoesNotLockOutTheNextOpener() {
    // Closes this test's own port so that only the holder has the terminal open.
    m_serial->CloseComPort();
    const QString path = m_simulator->TerminalPath();
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(HolderVariable), path);
    holder.setProcessEnvironment(environment);
    // Starts this same program; main finds the variable and becomes the holder.
    holder.start(QCoreApplication::applicationFilePath(), {});
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 30000);
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    // While the holder lives, a new opener finds the flag set or is refused (-1); both are
    // nonzero.
    QVERIFY(ExclusiveFlag(path) != 0);

    // Killed: it never clears the flag itself.
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    // Polls until the flag reads clear once the holder's descriptor is gone.
    QTRY_COMPARE(ExclusiveFlag(path), 0);
    RS232 next;
    QCOMPARE(next.OpenComPort(path + QLatin1Char(':')), qint16(0));
    qint16 complete = 0;
    QString reply;
    QCOMPARE(next.SendLine(QStringLiteral("F?")), quint32(0));
    QCOMPARE(next.ReadReply(reply, complete), quint32(0));
    QCOMPARE(reply, QStringLiteral("VOLT"));
}

// Runs the standalone simulator program. It should publish its terminal through a symbolic link,
// answer with the given identity, log commands, and tidy up on SIGTERM.
void SimulatorTest::program() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("kv5270"));
    const QString log = folder.filePath(QStringLiteral("commands.log"));
    QProcess simulator;
    simulator.start(QStringLiteral(SIMULATOR_PROGRAM),
                    {QStringLiteral("--link"), link, QStringLiteral("--identity"),
                     QStringLiteral("KV5270 BENCH 7"), QStringLiteral("--no-pacing"),
                     QStringLiteral("--log"), log});
    QVERIFY(simulator.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(simulator.canReadLine(), 10000);
    // The program's first line of output is the path of its pseudo-terminal.
    const QString path = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    QVERIFY(path.startsWith(QLatin1String("/dev/pts/")));
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);

    RS232 serial;
    QCOMPARE(serial.OpenComPort(link + QLatin1Char(':')), qint16(0));
    QString reply;
    qint16 complete = 0;
    QCOMPARE(serial.SendLine(QStringLiteral("I?")), quint32(0));
    QCOMPARE(serial.ReadReply(reply, complete), quint32(0));
    QCOMPARE(reply, QStringLiteral("KV5270 BENCH 7"));
    serial.CloseComPort();

    simulator.terminate(); // SIGTERM
    QVERIFY(simulator.waitForFinished(10000));
    // SIGTERM is handled: the program exits normally with code 0 and removes its link.
    QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(simulator.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // The log holds one line for the single command, with two blank-separated fields; the second
    // is the command itself.
    const QList<QByteArray> fields = logFile.readAll().trimmed().split(' ');
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(1), QByteArray("I?"));
}

// The program has two roles. With the holder variable set, it holds the terminal until it is
// killed; otherwise it runs the tests.
int main(int argc, char *argv[]) {
    const QByteArray holderPath = qgetenv(HolderVariable);
    if (!holderPath.isEmpty()) {
        RS232 serial;
        // If the open fails, the holder exits with 1 without printing "held", so the waiting test
        // fails on the line it reads.
        if (serial.OpenComPort(QString::fromLocal8Bit(holderPath) + QLatin1Char(':')) != 0)
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        // pause only returns for a handled signal, so the loop blocks until the process is killed.
        for (;;)
            ::pause();
    }
    QCoreApplication app(argc, argv);
    SimulatorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kv5270sim.moc"
