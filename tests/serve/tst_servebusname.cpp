// The bus name of a serve: any device path escapes to a name the session bus takes, and back to
// the same path; two paths of one device give one name; a text that is no escaping stands for no
// device.
#include "dde/ServeBusName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestServeBusName : public QObject {
    Q_OBJECT
private slots:
    void escapesToAValidNameAndBack_data();
    void escapesToAValidNameAndBack();
    void oneNamePerDevice();
    void noEscapingIsNoDevice_data();
    void noEscapingIsNoDevice();
};

// Rows with a name give the exact escaping. A leading digit and each '.', ' ' and '_' become '_'
// plus two lower-case hex digits of the character's code, so the '3' (0x33) in /dev/pts/3 gives
// '_33'. Letters, later digits and '-' stay as they are, and each '/' starts a new element.
void TestServeBusName::escapesToAValidNameAndBack_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name"); // empty: not checked to the letter

    QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                 << "org.ampelio.Serve.dev.ttyUSB0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                     << "org.ampelio.Serve.dev.pts._33";
    QTest::newRow("by-id name")
        << "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0"
        << "org.ampelio.Serve.dev.serial.by-id.usb-FTDI_5fFT232R_5fA50285BI-"
           "if00-port0";
    QTest::newRow("dots, blanks, underscores")
        << "/tmp/a.b c_d/.hidden/__"
        << "org.ampelio.Serve.tmp.a_2eb_20c_5fd._2ehidden._5f_5f";
    QTest::newRow("digits first") << "/0/12/x9"
                                  << "org.ampelio.Serve._30._312.x9";
    // For these rows only the round trip and the bus's acceptance are checked.
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("/dev/Gerät µ/ttý") << "";
    QTest::newRow("hyphens and symbols") << "/-/+=!~*'()&$#@"
                                         << "";
}

void TestServeBusName::escapesToAValidNameAndBack() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    const QString escaped = ServeBusName::ForDevice(path);
    if (!name.isEmpty())
        QCOMPARE(escaped, name);
    // DeviceOf must give back the very path string that went into ForDevice.
    QCOMPARE(ServeBusName::DeviceOf(escaped), std::optional<QString>(path));
    // The bus itself says whether the name is one it allows.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY(bus);
    // The name is registered on the real session bus, so the daemon itself judges it; an invalid
    // name comes back as an error reply, whose message the next check prints.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        bus->registerService(escaped);
    QVERIFY2(taken.isValid(), qPrintable(taken.error().message()));
    QCOMPARE(taken.value(), QDBusConnectionInterface::ServiceRegistered);
    // The name is released so that each row leaves the bus as it found it.
    QVERIFY(bus->unregisterService(escaped));
}

// The test requires a link to the device, the device's own path and a relative path to all give
// the same name.
void TestServeBusName::oneNamePerDevice() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString device = folder.filePath(QStringLiteral("tty odd"));
    QFile node(device);
    // The file has to exist, because the link and the canonical path below both need a real
    // target.
    QVERIFY(node.open(QIODevice::WriteOnly));
    const QString link = folder.filePath(QStringLiteral("by-id link"));
    QVERIFY(QFile::link(device, link));

    QCOMPARE(ServeBusName::ForDevice(link), ServeBusName::ForDevice(device));
    // A relative path names the device from the current folder.
    QVERIFY(QDir::setCurrent(folder.path()));
    QCOMPARE(ServeBusName::ForDevice(QStringLiteral("./tty odd")), ServeBusName::ForDevice(device));
    // The canonical path is expected rather than device, because the temporary folder's own path
    // may itself pass through a link.
    QCOMPARE(ServeBusName::DeviceOf(ServeBusName::ForDevice(link)),
             std::optional<QString>(QFileInfo(device).canonicalFilePath()));
}

// Each row breaks one rule of the escaping: a wrong prefix, nothing after the prefix, an escape
// the letter did not need, upper-case hex, an escape with one hex digit, an empty element, or an
// element that starts with an unescaped digit.
void TestServeBusName::noEscapingIsNoDevice_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("the window's name") << "org.ampelio.Ampelio";
    QTest::newRow("prefix alone") << "org.ampelio.Serve.";
    QTest::newRow("a letter escaped") << "org.ampelio.Serve.dev._74tyS0";
    QTest::newRow("upper-case hex") << "org.ampelio.Serve.dev.pts._3A";
    QTest::newRow("cut escape") << "org.ampelio.Serve.dev._3";
    QTest::newRow("empty element") << "org.ampelio.Serve.dev..ttyS0";
    QTest::newRow("digit first") << "org.ampelio.Serve.dev.pts.3";
}

void TestServeBusName::noEscapingIsNoDevice() {
    QFETCH(QString, name);
    QCOMPARE(ServeBusName::DeviceOf(name), std::nullopt);
}

// No widgets are needed, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestServeBusName)
#include "tst_servebusname.moc"
