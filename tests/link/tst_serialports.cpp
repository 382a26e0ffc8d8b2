// The serial devices a user can pick, the assignments kept per user (and what may stand in their
// file's place), and what "ComN" opens: folders of symbolic links stand in for adapters, the
// simulated instrument for the device.
#include "Kv5270Simulator.h"
#include "NamedPipe.h"
#include "PeakMemory.h"
#include "StandardErrorCapture.h"
#include "link/PortAssignments.h"
#include "link/RS232.h"
#include "link/SerialPortScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// Creates an empty file, or empties an existing one, and reports whether it could be opened for
// writing; the scan test uses such plain files in place of device nodes.
bool Touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Succeeds only if the file opens and the whole text goes out in one write; a short write counts
// as a failure.
bool WriteText(const QString &path, const QByteArray &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Sends "I?" and reads one reply; if either step returns nonzero, it gives "<failed>" so the
// identity comparison fails visibly instead of comparing an empty reply. The completeness flag is
// not checked.
QString Identify(RS232 &serial) {
    qint16 complete = 0;
    QString reply;
    if (serial.SendLine(QStringLiteral("I?")) != 0 || serial.ReadReply(reply, complete) != 0)
        return QStringLiteral("<failed>");
    return reply;
}

} // namespace

// Every slot runs between init and cleanup, which both clear AMPELIO_COM2, so a row that sets the
// variable cannot leak it into later rows or tests.
class SerialPortsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanListsStableNamesFirst();
    void com2Opens_data();
    void com2Opens();
    void damagedFileIsIgnored_data();
    void damagedFileIsIgnored();

private:
    // Every path is inside the one temporary directory, which lives as long as the test object, so
    // files from earlier rows remain; rows keep apart by putting their data tag in the names.
    QString Folder(const QString &name) const { return m_root.filePath(name); }

    QTemporaryDir m_root;
};

void SerialPortsTest::init() {
    qunsetenv("AMPELIO_COM2");
}

void SerialPortsTest::cleanup() {
    qunsetenv("AMPELIO_COM2");
}

// The expected order puts stable by-id links first, sorted by name. Next come the device nodes
// that no link points to: USB nodes in numeric order (ttyUSB2 before ttyUSB10, although "10" sorts
// first as text), then ACM nodes, then serial nodes. The dangling link, ttyX and ttyS1 (type 0)
// are left out.
void SerialPortsTest::scanListsStableNamesFirst() {
    QVERIFY(m_root.isValid());
    const QString byId = Folder(QStringLiteral("by-id"));
    const QString dev = Folder(QStringLiteral("dev"));
    const QString sys = Folder(QStringLiteral("sys"));
    for (const QString &folder :
         {byId, dev, sys + QStringLiteral("/ttyS0"), sys + QStringLiteral("/ttyS1")})
        QVERIFY(QDir().mkpath(folder));
    for (const char *node :
         {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyX"})
        QVERIFY(Touch(dev + QLatin1Char('/') + QLatin1String(node)));
    // Only a serial node whose type file holds a nonzero UART type is listed: ttyS0 with 4 is kept
    // and ttyS1 with 0 is dropped.
    QVERIFY(WriteText(sys + QStringLiteral("/ttyS0/type"), "4\n"));
    QVERIFY(WriteText(sys + QStringLiteral("/ttyS1/type"), "0\n")); // no UART behind it
    const QString ftdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString acm = QStringLiteral("usb-Arduino__www.arduino.cc__0043_75633313-if00");
    QVERIFY(QFile::link(dev + QStringLiteral("/ttyUSB1"), byId + QLatin1Char('/') + ftdi));
    QVERIFY(QFile::link(dev + QStringLiteral("/ttyACM0"), byId + QLatin1Char('/') + acm));
    // Left behind by an adapter being unplugged.
    QVERIFY(QFile::link(dev + QStringLiteral("/ttyUSB7"),
                        byId + QStringLiteral("/usb-Gone_Adapter-if00-port0")));

    const SerialPortScanner scanner(byId, dev, sys);
    // Reduces each device to "file name|description". A device reached through a link reports the
    // link's name, not its ttyUSB node. The description comes from that name:
    // "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" loses "usb-" and "-if00-port0", and its
    // underscores become spaces (double ones collapse into one).
    auto paths = [&scanner] {
        QStringList found;
        for (const SerialDevice &device : scanner.Scan())
            found << QFileInfo(device.path).fileName() + QLatin1Char('|') + device.description;
        return found;
    };
    QCOMPARE(paths(), (QStringList{acm + QStringLiteral("|Arduino www.arduino.cc 0043 75633313"),
                                   ftdi + QStringLiteral("|FTDI FT232R USB UART A50285BI"),
                                   QStringLiteral("ttyUSB0|"), QStringLiteral("ttyUSB2|"),
                                   QStringLiteral("ttyUSB10|"), QStringLiteral("ttyS0|")}));

    // Plugged out and in while the program runs: the next scan sees it.
    QVERIFY(QFile::remove(byId + QLatin1Char('/') + ftdi));
    // Scan is called again on the same const scanner and must reflect the folders as they are now:
    // ttyUSB1 is gone, and ttyACM1 has no link, so its description is empty.
    QVERIFY(QFile::remove(dev + QStringLiteral("/ttyUSB1")));
    QVERIFY(Touch(dev + QStringLiteral("/ttyACM1")));
    QCOMPARE(paths(), (QStringList{acm + QStringLiteral("|Arduino www.arduino.cc 0043 75633313"),
                                   QStringLiteral("ttyUSB0|"), QStringLiteral("ttyUSB2|"),
                                   QStringLiteral("ttyUSB10|"), QStringLiteral("ttyACM1|"),
                                   QStringLiteral("ttyS0|")}));
}

// How AMPELIO_COM2 is set before Com2 opens.
enum class Variable { Unset, Empty, OtherDevice, Missing };

void SerialPortsTest::com2Opens_data() {
    QTest::addColumn<Variable>("variable");
    QTest::addColumn<qint16>("result");
    QTest::addColumn<bool>("assignedAnswers");
    QTest::newRow("its assignment") << Variable::Unset << qint16(0) << true;
    QTest::newRow("empty variable") << Variable::Empty << qint16(0) << true;
    QTest::newRow("variable wins") << Variable::OtherDevice << qint16(0) << false;
    // Only this row expects OpenComPort to return 3; the other rows expect 0.
    QTest::newRow("variable to a missing device") << Variable::Missing << qint16(3) << false;
}

// An assignment made in one run opens Com2 in the next; AMPELIO_COM2 wins over it.
void SerialPortsTest::com2Opens() {
    QFETCH(Variable, variable);
    QFETCH(qint16, result);
    QFETCH(bool, assignedAnswers);

    Kv5270Simulator assigned;
    Kv5270Simulator other;
    assigned.SetPacing(false);
    other.SetPacing(false);
    assigned.SetIdentity(QStringLiteral("KV5270 ASSIGNED"));
    other.SetIdentity(QStringLiteral("KV5270 OTHER"));
    const QString link = Folder(QStringLiteral("usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
    // One file per row, two folders deep, none of which exists yet: Assign must succeed even so.
    const QString file =
        Folder(QStringLiteral("config-%1/Ampelio/ports.conf").arg(QTest::currentDataTag()));
    QVERIFY2(assigned.Start(link), qPrintable(assigned.ErrorString()));
    QVERIFY2(other.Start(), qPrintable(other.ErrorString()));
    {
        // Destroyed at the end of the block, standing for an earlier run, so the instance below
        // has to read the assignment back from disk.
        PortAssignments earlierRun(file);
        QVERIFY(earlierRun.Assign(2, link));
    }
    switch (variable) {
    case Variable::Unset:
        break;
    case Variable::Empty:
        // An empty variable behaves as if unset: the row expects the assigned instrument to
        // answer.
        qputenv("AMPELIO_COM2", "");
        break;
    case Variable::OtherDevice:
        qputenv("AMPELIO_COM2", other.TerminalPath().toLocal8Bit());
        break;
    case Variable::Missing:
        qputenv("AMPELIO_COM2", "/dev/no-such-port");
        break;
    }

    const PortAssignments assignments(file);
    // The stored assignment is still the link even when the variable overrides it: the variable
    // only decides what opens, not what is kept.
    QCOMPARE(assignments.AssignedPath(2), link);
    QVERIFY(assignments.AssignedPath(1).isEmpty());
    RS232 serial;
    serial.UseAssignments(&assignments);
    // Port names match regardless of case and carry a trailing colon; an unassigned Com1 falls
    // back to /dev/ttyS0.
    QCOMPARE(serial.DevicePath(QStringLiteral("Com1:")), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(serial.OpenComPort(QStringLiteral("com2:")), result);
    // Identification is only tried when the port opened.
    if (result == 0)
        QCOMPARE(Identify(serial), assignedAnswers ? QStringLiteral("KV5270 ASSIGNED")
                                                   : QStringLiteral("KV5270 OTHER"));
}

void SerialPortsTest::damagedFileIsIgnored_data() {
    QTest::addColumn<QString>("what"); // what stands under the name
    QTest::addColumn<bool>("assignable");
    QTest::newRow("damaged") << "damaged" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("named pipe") << "pipe" << false;
    QTest::newRow("a gigabyte") << "large" << true;
}

void SerialPortsTest::damagedFileIsIgnored() {
    QFETCH(QString, what);
    QFETCH(bool, assignable);
    const QString file = Folder(QLatin1String(QTest::currentDataTag()) + QStringLiteral(".conf"));
    // Made only for the pipe row, and kept until the end of the function so the name stays a pipe
    // while the file is loaded and assigned.
    std::optional<NamedPipe> pipe;
    if (what == QLatin1String("damaged"))
        QVERIFY(WriteText(file, "[Ports\nCom2=/dev/ttyUSB0\n"));
    if (what == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    if (what == QLatin1String("pipe"))
        QVERIFY(pipe.emplace(file).IsMade());
    if (what == QLatin1String("large")) {
        // Sound assignments, then zeros that take no room on the disk.
        QVERIFY(WriteText(file, "[Ports]\nCom2=/dev/ttyUSB0\n"));
        // Extends the file to 1 GiB (1 << 30 bytes). Even its sound Com2 line must be ignored, as
        // the check on Com2 below shows.
        QVERIFY(QFile::resize(file, 1LL << 30));
    }

    const PeakMemory memory;
    QVERIFY(memory.IsReset());
    StandardErrorCapture standardError;
    PortAssignments assignments(file);
    // The shift binds tighter than the comparison, so the limit is 100 << 20 = 104,857,600 bytes.
    // Where PeakMemory is not Meaningful, the check is skipped.
    QVERIFY2(!PeakMemory::Meaningful || memory.RiseBytes() < 100 << 20,
             QByteArray::number(memory.RiseBytes()));
    if (pipe)
        QVERIFY(!pipe->WasWaitedOn());
    // One message ending in a newline splits into the message and an empty tail, so two parts mean
    // exactly one line was written.
    const QList<QByteArray> lines = standardError.Take().split('\n');
    QCOMPARE(lines.size(), 2); // one line and its end
    QVERIFY2(lines.first().contains(file.toLocal8Bit()), lines.first().constData());
    QVERIFY(assignments.AssignedPath(2).isEmpty());

    // The next assignment replaces a damaged file; one that cannot be written says so.
    QCOMPARE(assignments.Assign(3, QStringLiteral("/dev/ttyACM0")), assignable);
    QCOMPARE(assignments.AssignedPath(3), QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(assignments.ErrorString().isEmpty(), assignable);
    if (assignable) {
        // Rereading shows the damaged or oversized file was replaced: only the new Com3 remains.
        const PortAssignments nextRun(file);
        QCOMPARE(nextRun.AssignedPath(3), QStringLiteral("/dev/ttyACM0"));
        QVERIFY(nextRun.AssignedPath(2).isEmpty());
    }
}

QTEST_GUILESS_MAIN(SerialPortsTest)
#include "tst_serialports.moc"
