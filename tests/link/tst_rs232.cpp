// The serial layer against the simulated instrument on a real pseudo-terminal; line errors come
// from a stand-in port system.
#include "Kv5270Simulator.h"
#include "LineErrorPortSystem.h"
#include "link/RS232.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set in the environment of this program when it runs as a second process that tries to open
// a port; its exit code is then the result of OpenComPort.
const char SecondOpenerVariable[] = "TST_RS232_SECOND_OPENER";

// Asks the terminal how many received bytes wait unread. If the ioctl fails, count stays 0.
int BytesWaiting(int fd) {
    int count = 0;
    ::ioctl(fd, FIONREAD, &count);
    return count;
}

// A raw terminal that nobody serves: the test itself reads and writes its far end (master).
struct BareTerminal {
    // The master end is non-blocking, so Received can poll it without ever waiting.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int slave = -1; // kept open, as an instrument's line outlives each opening
    QString path;

    // Any failed step returns early and leaves path empty, which the tests check before using the
    // terminal. The slave is switched to raw, so bytes pass unchanged, with no echo, no CR
    // translation and no line buffering.
    BareTerminal() {
        char name[128] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0)
            return;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (slave < 0 || ::tcgetattr(slave, &settings) != 0)
            return;
        ::cfmakeraw(&settings);
        if (::tcsetattr(slave, TCSANOW, &settings) == 0)
            path = QString::fromLocal8Bit(name);
    }
    // Each end is closed only if it was opened; -1 is skipped.
    ~BareTerminal() {
        for (const int fd : {slave, master}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    // What reached the far end so far.
    QByteArray Received() {
        char buffer[64];
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count > 0)
            m_received.append(buffer, count);
        return m_received;
    }

private:
    QByteArray m_received;
};

} // namespace

class Rs232Test : public QObject {
    Q_OBJECT

private slots:
    // The device name is the path followed by a colon, the form OpenComPort takes. A result of 0
    // means the port was opened and ComHandle is valid.
    void init();
    void cleanup();

    void sendLineBytes_data();
    void sendLineBytes();
    void commandOfThirtyCharactersIsNotSent();
    void readReply_data();
    void readReply();
    void bytesAfterDc1BeginTheNextReply();
    void openingDropsEarlierRepliesNotEarlierLines();
    void replyWithoutDc1TimesOut();
    void heldPortOpenedAgainGives3();
    void portHeldByThisProgramGives3AndStaysUsable();
    void portHeldByAnotherProcessGives3();
    void anotherDeviceWhileHeldGives3();
    void nonTerminalGives1AndKeepsTheHeldPort();
    void closingPutsBackTheLineSettings();
    void missingDeviceGives3();
    void devicePath_data();
    void devicePath();
    void comNameOpensTheEnvironmentPath();
    void lineErrorEndsReadReplyAtOnce_data();
    void lineErrorEndsReadReplyAtOnce();
    void hangUpMidReplyGivesIoErrorAtOnce();
    void deadlineHoldsAfterHangUp();
    void drainThatCannotFinishIsBounded();
    void shorterReplyTimeOut();
    void replyTimeOutFromTheEnvironment_data();
    void replyTimeOutFromTheEnvironment();

private:
    QString Transact(RS232 &serial, const QString &command, qint16 *complete = nullptr);

    std::unique_ptr<Kv5270Simulator> m_simulator;
    std::unique_ptr<RS232> m_serial;
};

void Rs232Test::init() {
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
    m_serial = std::make_unique<RS232>();
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    QVERIFY(m_serial->ComHandle >= 0);
}

// The serial object is released first, so its port closes before the simulator behind it is
// destroyed.
void Rs232Test::cleanup() {
    m_serial.reset();
    m_simulator.reset();
}

// Returns the reply text. If sending or reading fails, it returns a marker in angle brackets
// instead, so a comparison against an expected reply fails and shows which step broke. complete is
// written only when the caller passes it.
QString Rs232Test::Transact(RS232 &serial, const QString &command, qint16 *complete) {
    qint16 replyComplete = 0;
    QString reply;
    if (serial.SendLine(command) != 0)
        return QStringLiteral("<send failed>");
    if (serial.ReadReply(reply, replyComplete) != 0)
        return QStringLiteral("<read failed>");
    if (complete)
        *complete = replyComplete;
    return reply;
}

// Each command goes out as single bytes followed by one CR, even when the command is empty.
// Characters map through a single-byte code page: the micro and degree signs become 0xB5 and 0xB0,
// symbols such as the euro sit in 0x80-0x9F, and a character outside the page becomes '?'.
void Rs232Test::sendLineBytes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("reading query") << QStringLiteral("S?") << QByteArray("\x53\x3f\x0d");
    QTest::newRow("empty command") << QString() << QByteArray("\r");
    // Twenty-nine characters is the longest command that is sent; thirty is refused in the next
    // test.
    QTest::newRow("29 characters") << QString(29, QLatin1Char('A')) << QByteArray(29, 'A') + '\r';
    QTest::newRow("micro and degree signs")
        << QStringLiteral("\u00b5\u00b0") << QByteArray("\xb5\xb0\r");
    QTest::newRow("code page 0x80-0x9F")
        << QStringLiteral("\u20ac\u2122") << QByteArray("\x80\x99\r");
    QTest::newRow("outside the code page") << QStringLiteral("\u4e2d") << QByteArray("?\r");
}

// With replying off, the simulator only records bytes. QTRY_COMPARE polls because they arrive
// after SendLine has returned.
void Rs232Test::sendLineBytes() {
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    m_simulator->SetReplying(false);
    QCOMPARE(m_serial->SendLine(command), quint32(0));
    QTRY_COMPARE(m_simulator->ReceivedBytes(), bytes);
}

// A command of thirty or more characters returns LineErrorTooLong and writes nothing. The received
// bytes then hold only the later "S?\r", which also shows the port is still usable.
void Rs232Test::commandOfThirtyCharactersIsNotSent() {
    m_simulator->SetReplying(false);
    const quint32 word = m_serial->SendLine(QString(30, QLatin1Char('A')));
    QCOMPARE(word, LineErrorTooLong);
    QCOMPARE(m_serial->SendLine(QString(300, QLatin1Char('B'))), LineErrorTooLong);
    QCOMPARE(m_serial->SendLine(QStringLiteral("S?")), quint32(0));
    QTRY_COMPARE(m_simulator->ReceivedBytes(), QByteArray("S?\r"));
}

// A reply ends at DC1 (0x11), and the CR LF before it is removed. Other control bytes below 0x20
// are dropped anywhere in the reply, for example 0x01, 0x10, 0x12 and 0x1F, but 0x7F is kept. High
// bytes decode through the same code page as sending, and a 6000-byte reply comes back whole.
void Rs232Test::readReply_data() {
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QString>("reply");
    QTest::newRow("CR LF before DC1") << QByteArray("VOLT\r\n\x11") << QStringLiteral("VOLT");
    QTest::newRow("DC1 first") << QByteArray("\x11") << QString();
    QTest::newRow("control characters dropped") << QByteArray("\x01\x02"
                                                              "12.\x10"
                                                              "34\x12\x1f mV\x7f\x11")
                                                << QStringLiteral("12.34 mV\x7f");
    QTest::newRow("micro sign") << QByteArray("12.5 \xb5"
                                              "A\x11")
                                << QStringLiteral("12.5 \u00b5A");
    QTest::newRow("degree sign") << QByteArray("23.5 \xb0"
                                               "C\x11")
                                 << QStringLiteral("23.5 \u00b0C");
    QTest::newRow("euro sign") << QByteArray("\x80\x11") << QStringLiteral("\u20ac");
    QTest::newRow("thousands of bytes")
        << QByteArray(6000, 'x') + '\x11' << QString(6000, QLatin1Char('x'));
}

void Rs232Test::readReply() {
    QFETCH(QByteArray, incoming);
    QFETCH(QString, reply);
    // The raw bytes are sent exactly as given, in answer to the next command.
    m_simulator->QueueRawReplies({incoming});
    qint16 complete = 0;
    QCOMPARE(Transact(*m_serial, QStringLiteral("X?"), &complete), reply);
    // complete becomes 1 only for a reply ended by DC1.
    QCOMPARE(complete, qint16(1));
}

// One write carries two replies. The first ReadReply stops at the first DC1 and keeps the rest,
// which the second ReadReply returns without any command being sent.
void Rs232Test::bytesAfterDc1BeginTheNextReply() {
    m_simulator->QueueRawReplies({QByteArray("VOLT\x11"
                                             "DC BEEP-ON\x11")});
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
    qint16 complete = 0;
    QString reply;
    QCOMPARE(m_serial->ReadReply(reply, complete), quint32(0));
    QCOMPARE(reply, QStringLiteral("DC BEEP-ON"));
    QCOMPARE(complete, qint16(1));
}

// A reply that reached the port while nobody held it is not read by the next opening; a line that
// the last opening sent, and that the far end has not taken yet, still goes out.
void Rs232Test::openingDropsEarlierRepliesNotEarlierLines() {
    BareTerminal terminal;
    QVERIFY(!terminal.path.isEmpty());
    RS232 first;
    QCOMPARE(first.OpenComPort(terminal.path + QLatin1Char(':')), qint16(0));
    QCOMPARE(first.SendLine(QStringLiteral("L1")), quint32(0));
    first.CloseComPort();
    // The reply is written after the port was closed, and BytesWaiting confirms all three bytes
    // sit unread on the slave before the next opening.
    QCOMPARE(::write(terminal.master, "OK\x11", 3), ssize_t(3));
    QTRY_COMPARE(BytesWaiting(terminal.slave), 3);

    RS232 next;
    QCOMPARE(next.OpenComPort(terminal.path + QLatin1Char(':')), qint16(0));
    // The next opening leaves output alone: "L1\r" from the earlier opening still reaches the far
    // end.
    QTRY_COMPARE(terminal.Received(), QByteArray("L1\r"));
    QCOMPARE(::write(terminal.master, "VOLT\x11", 5), ssize_t(5));
    qint16 complete = 0;
    QString reply;
    QCOMPARE(next.ReadReply(reply, complete), quint32(0));
    // VOLT comes back, not OK, because the opening dropped the reply that was waiting.
    QCOMPARE(reply, QStringLiteral("VOLT"));
    QCOMPARE(complete, qint16(1));
}

// With no DC1 the read runs to the 5 s reply time-out. It returns what arrived with result 0 but
// never touches complete, which is how a caller tells a time-out from a finished reply.
void Rs232Test::replyWithoutDc1TimesOut() {
    m_simulator->SetDc1(false);
    m_simulator->QueueReadings({QStringLiteral("1.2345 V")});
    QCOMPARE(m_serial->SendLine(QStringLiteral("S?")), quint32(0));
    qint16 complete = -7; // the caller's value must survive
    QString reply = QStringLiteral("stale");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_serial->ReadReply(reply, complete), quint32(0));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply, QStringLiteral("1.2345 V"));
    QCOMPARE(complete, qint16(-7));
    QVERIFY2(elapsed >= 5000, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
}

// A second RS232 on a terminal that is already held gets 3 and keeps ComHandle at -1, while the
// holder keeps working.
void Rs232Test::heldPortOpenedAgainGives3() {
    RS232 other;
    QCOMPARE(other.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(3));
    QCOMPARE(other.ComHandle, -1);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
}

// Opening again on the object that holds the port gives 3 and keeps the open handle.
void Rs232Test::portHeldByThisProgramGives3AndStaysUsable() {
    const int held = m_serial->ComHandle;
    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(3));
    QCOMPARE(m_serial->ComHandle, held);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
}

// Starts this same program with SecondOpenerVariable set. main then exits with the result of
// OpenComPort, so exit code 3 shows that the hold also refuses a separate process.
void Rs232Test::portHeldByAnotherProcessGives3() {
    QProcess opener;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(SecondOpenerVariable), m_simulator->TerminalPath());
    opener.setProcessEnvironment(environment);
    opener.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(opener.waitForFinished(30000));
    QCOMPARE(opener.exitStatus(), QProcess::NormalExit);
    QCOMPARE(opener.exitCode(), 3);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));

    // Once released, the same opener succeeds: the refusal was the hold, not the path.
    m_serial->CloseComPort();
    // After the close, the same child gets 0.
    opener.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(opener.waitForFinished(30000));
    QCOMPARE(opener.exitCode(), 0);
}

// While a port is held, a different device is refused with 3 without being opened.
void Rs232Test::anotherDeviceWhileHeldGives3() {
    Kv5270Simulator other;
    other.SetPacing(false);
    QVERIFY2(other.Start(), qPrintable(other.ErrorString()));
    const QString otherDevice = other.TerminalPath() + QLatin1Char(':');

    const int held = m_serial->ComHandle;
    QCOMPARE(m_serial->OpenComPort(otherDevice), qint16(3));
    QCOMPARE(m_serial->ComHandle, held);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
    // The refused device was never taken: another holder gets it.
    RS232 fresh;
    QCOMPARE(fresh.OpenComPort(otherDevice), qint16(0));
    QCOMPARE(Transact(fresh, QStringLiteral("I?")),
             QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0"));
    // The simulator saw one command, the I? from fresh, so the refused opening sent nothing.
    QCOMPARE(other.Commands().size(), 1);
}

// A regular file is no terminal, and opening it gives 1 rather than the 3 of a missing or held
// device.
void Rs232Test::nonTerminalGives1AndKeepsTheHeldPort() {
    QTemporaryFile file;
    QVERIFY(file.open());
    RS232 fresh;
    QCOMPARE(fresh.OpenComPort(file.fileName() + QLatin1Char(':')), qint16(1));
    QCOMPARE(fresh.ComHandle, -1);

    // While a port is held, any other opening is refused before the device is looked at.
    const int held = m_serial->ComHandle;
    QCOMPARE(m_serial->OpenComPort(file.fileName() + QLatin1Char(':')), qint16(3));
    QCOMPARE(m_serial->ComHandle, held);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
}

// A separate descriptor watches the terminal's settings from outside. The close is done first, so
// the watcher sets 9600 baud with a cooked, echoing line as its starting point.
void Rs232Test::closingPutsBackTheLineSettings() {
    m_serial->CloseComPort();
    // The device as another user of the terminal left it: 9600 baud, a cooked line with echo.
    const int watcher =
        ::open(QFile::encodeName(m_simulator->TerminalPath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(watcher >= 0);
    termios before{};
    QCOMPARE(::tcgetattr(watcher, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    before.c_oflag |= OPOST;
    QCOMPARE(::cfsetspeed(&before, B9600), 0);
    QCOMPARE(::tcsetattr(watcher, TCSANOW, &before), 0);
    // The settings are read back because tcsetattr can succeed after applying only part of a
    // request. The later comparison then uses what the driver really kept.
    QCOMPARE(::tcgetattr(watcher, &before), 0);

    QCOMPARE(m_serial->OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    termios during{};
    QCOMPARE(::tcgetattr(watcher, &during), 0);
    // While open, the port runs at 4800 baud with line editing and echo off.
    QCOMPARE(::cfgetospeed(&during), speed_t(B4800));
    QCOMPARE(during.c_lflag & (ICANON | ECHO), tcflag_t(0));

    m_serial->CloseComPort();
    termios after{};
    QCOMPARE(::tcgetattr(watcher, &after), 0);
    ::close(watcher);
    // After the close, speeds and every flag word match the starting settings.
    QCOMPARE(::cfgetospeed(&after), speed_t(B9600));
    QCOMPARE(::cfgetispeed(&after), ::cfgetispeed(&before));
    QCOMPARE(after.c_iflag, before.c_iflag);
    QCOMPARE(after.c_oflag, before.c_oflag);
    QCOMPARE(after.c_cflag, before.c_cflag);
    QCOMPARE(after.c_lflag, before.c_lflag);
}

// A missing path gives 3 to both a fresh object and the holder, and the holder's handle is
// unchanged.
void Rs232Test::missingDeviceGives3() {
    RS232 fresh;
    QCOMPARE(fresh.OpenComPort(QStringLiteral("/dev/no-such-port:")), qint16(3));
    QCOMPARE(fresh.ComHandle, -1);
    const int held = m_serial->ComHandle;
    QCOMPARE(m_serial->OpenComPort(QStringLiteral("/dev/no-such-port:")), qint16(3));
    QCOMPARE(m_serial->ComHandle, held);
}

// A "ComN:" name, in any letter case, with N from 1, uses AMPELIO_COMN when that is set and not
// empty. Otherwise it becomes /dev/ttyS(N-1), so Com2 gives ttyS1. Com12 reads AMPELIO_COM12,
// which is unset here, and so gives /dev/ttyS11. Any other name, including Com0 and Com2x, only
// loses its last colon, so "port::" gives "port:".
void Rs232Test::devicePath_data() {
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("environment"); // AMPELIO_COM2's value; "-" leaves it unset
    QTest::addColumn<QString>("path");
    QTest::newRow("ComN set") << "Com2:"
                              << "/tmp/sim"
                              << "/tmp/sim";
    QTest::newRow("letter case") << "cOM2:"
                                 << "/tmp/sim"
                                 << "/tmp/sim";
    QTest::newRow("ComN unset") << "Com2:"
                                << "-"
                                << "/dev/ttyS1";
    QTest::newRow("ComN empty") << "COM2:"
                                << ""
                                << "/dev/ttyS1";
    QTest::newRow("other number") << "Com12:"
                                  << "/tmp/sim"
                                  << "/dev/ttyS11";
    QTest::newRow("typed path") << "/dev/ttyUSB0:"
                                << "/tmp/sim"
                                << "/dev/ttyUSB0";
    QTest::newRow("one colon removed") << "port::"
                                       << "-"
                                       << "port:";
    QTest::newRow("Com0 is a name") << "Com0:"
                                    << "-"
                                    << "Com0";
    QTest::newRow("Com2x is a name") << "Com2x:"
                                     << "/tmp/sim"
                                     << "Com2x";
}

void Rs232Test::devicePath() {
    QFETCH(QString, deviceName);
    QFETCH(QString, environment);
    QFETCH(QString, path);
    if (environment == QLatin1String("-"))
        qunsetenv("AMPELIO_COM2");
    else
        qputenv("AMPELIO_COM2", environment.toLocal8Bit());
    QCOMPARE(m_serial->DevicePath(deviceName), path);
    qunsetenv("AMPELIO_COM2");
}

// OpenComPort resolves the name the same way, so Com3 reaches the simulator through AMPELIO_COM3.
// The variable is cleared before any check can return early.
void Rs232Test::comNameOpensTheEnvironmentPath() {
    m_serial->CloseComPort();
    qputenv("AMPELIO_COM3", m_simulator->TerminalPath().toLocal8Bit());
    const qint16 result = m_serial->OpenComPort(QStringLiteral("Com3:"));
    qunsetenv("AMPELIO_COM3");
    QCOMPARE(result, qint16(0));
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));
}

void Rs232Test::lineErrorEndsReadReplyAtOnce_data() {
    QTest::addColumn<int>("check");
    QTest::addColumn<quint32>("word");
    QTest::addColumn<QString>("partial");
    QTest::newRow("framing, bytes waiting") << 1 << LineErrorFrame << QString();
    QTest::newRow("overrun after two bytes") << 3 << LineErrorOverrun << QStringLiteral("VO");
    QTest::newRow("parity and break")
        << 2 << (LineErrorParity | LineErrorBreak) << QStringLiteral("V");
}

void Rs232Test::lineErrorEndsReadReplyAtOnce() {
    QFETCH(int, check);
    QFETCH(quint32, word);
    QFETCH(QString, partial);
    m_serial.reset();
    LineErrorPortSystem system;
    RS232 serial(system);
    QCOMPARE(serial.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    QCOMPARE(serial.SendLine(QStringLiteral("F?")), quint32(0));
    // The test waits until all five bytes are waiting, so the error meets a reply already in the
    // queue.
    QTRY_COMPARE(BytesWaiting(serial.ComHandle), 5); // "VOLT" and DC1

    system.InjectAt(check, word);
    qint16 complete = -7;
    QString reply;
    QElapsedTimer clock;
    clock.start();
    // The error word comes back at once, far inside the time-out, with the text read so far, and
    // complete is left alone.
    QCOMPARE(serial.ReadReply(reply, complete), word);
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(reply, partial);
    QCOMPARE(complete, qint16(-7));

    // The error was cleared when read: the rest of the reply follows.
    QCOMPARE(serial.ReadReply(reply, complete), quint32(0));
    QCOMPARE(partial + reply, QStringLiteral("VOLT"));
    QCOMPARE(complete, qint16(1));
}

// With pacing on, bytes go out at line speed, so the hang-up set for after the first transaction
// falls inside the identity reply. The read ends with LineErrorIo in under 3 s instead of waiting
// 5 s. The part read is a prefix of the identity.
void Rs232Test::hangUpMidReplyGivesIoErrorAtOnce() {
    m_simulator->SetPacing(true);
    m_simulator->SetHangupAfter(1);
    QCOMPARE(Transact(*m_serial, QStringLiteral("F?")), QStringLiteral("VOLT"));

    QCOMPARE(m_serial->SendLine(QStringLiteral("I?")), quint32(0));
    qint16 complete = -7;
    QString reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_serial->ReadReply(reply, complete), LineErrorIo);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(complete, qint16(-7));
    QVERIFY(m_simulator->HasHungUp());
    QVERIFY(QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0").startsWith(reply));

    // The line is dead: sending fails at once too, it does not wait.
    QCOMPARE(m_serial->SendLine(QStringLiteral("S?")), LineErrorIo);
    QCOMPARE(m_serial->ReadReply(reply, complete), LineErrorIo);
}

void Rs232Test::deadlineHoldsAfterHangUp() {
    m_serial.reset();
    LineErrorPortSystem system;
    RS232 serial(system);
    QCOMPARE(serial.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    system.chatterAfterHangUp = true;
    qint16 complete = -7;
    QString reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(serial.ReadReply(reply, complete), LineErrorIo);
    const qint64 elapsed = clock.elapsed();
    // Bytes kept coming after the hang-up; the reply still ended at its 5 s deadline.
    QVERIFY2(elapsed >= 5000, qPrintable(QString::number(elapsed)));
    QVERIFY(!reply.isEmpty());
    QCOMPARE(complete, qint16(-7));
}

void Rs232Test::drainThatCannotFinishIsBounded() {
    m_serial.reset();
    LineErrorPortSystem system;
    RS232 serial(system);
    QCOMPARE(serial.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
    // Output never drains, so SendLine waits a bounded time and then returns LineErrorIo.
    system.stuckOutput = true;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(serial.SendLine(QStringLiteral("S?")), LineErrorIo);
    const qint64 elapsed = clock.elapsed();
    // The line's own time (3 bytes, about 6 ms) plus 2 s, then it gives up.
    QVERIFY2(elapsed >= 2000, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
}

void Rs232Test::shorterReplyTimeOut() {
    // A reply that takes a second: late for a time-out of 300 ms, in time for the usual one.
    m_simulator->SetReplyDelayMs(1000);
    m_simulator->QueueReadings({QStringLiteral("1.2345 V")});
    m_serial->SetReplyTimeoutMs(300);
    QCOMPARE(m_serial->SendLine(QStringLiteral("S?")), quint32(0));
    qint16 complete = -7;
    QString reply;
    // The first read stops at 300 ms with complete untouched. The second, at the usual time-out,
    // gets the same late reply, which stayed queued.
    QCOMPARE(m_serial->ReadReply(reply, complete), quint32(0));
    QCOMPARE(complete, qint16(-7));
    m_serial->SetReplyTimeoutMs(RS232::ReplyTimeoutMs);
    QCOMPARE(m_serial->ReadReply(reply, complete), quint32(0));
    QCOMPARE(complete, qint16(1));
    QCOMPARE(reply, QStringLiteral("1.2345 V"));
}

// Only a positive number of milliseconds is taken. Zero, a negative number or text falls back to
// RS232::ReplyTimeoutMs.
void Rs232Test::replyTimeOutFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("value"); // empty: not set
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("not set") << QByteArray() << RS232::ReplyTimeoutMs;
    QTest::newRow("milliseconds") << QByteArray("250") << 250;
    QTest::newRow("zero") << QByteArray("0") << RS232::ReplyTimeoutMs;
    QTest::newRow("negative") << QByteArray("-40") << RS232::ReplyTimeoutMs;
    QTest::newRow("no number") << QByteArray("soon") << RS232::ReplyTimeoutMs;
}

void Rs232Test::replyTimeOutFromTheEnvironment() {
    QFETCH(QByteArray, value);
    const char *name = "AMPELIO_REPLY_TIMEOUT_MS";
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
    // The value is read while the variable is set, and the variable is cleared before QTEST, so it
    // cannot reach later rows.
    const int timeoutMs = RS232::ReplyTimeoutMsFromEnvironment();
    qunsetenv(name);
    QTEST(timeoutMs, "timeoutMs");
}

// A main of its own lets this binary also act as the second opener. In that mode it returns
// OpenComPort's result (0, 1 or 3) as the exit code before any Qt application exists.
int main(int argc, char *argv[]) {
    const QByteArray secondOpenerPath = qgetenv(SecondOpenerVariable);
    if (!secondOpenerPath.isEmpty()) {
        RS232 serial;
        return serial.OpenComPort(QString::fromLocal8Bit(secondOpenerPath) + QLatin1Char(':'));
    }
    QGuiApplication app(argc, argv);
    Rs232Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rs232.moc"
