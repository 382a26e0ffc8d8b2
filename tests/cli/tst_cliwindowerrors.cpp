// The command line's exit code for each error the window's typed interface may answer: a window
// on the private session bus whose every call fails with the error given, on the port asked for,
// so that the command goes to it and the code can only come from the error.
#include "Kv5270Simulator.h"
#include "ProcessRun.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

namespace {

// The command line looks for the window under this service name and object path.
const QString BusName = QStringLiteral("org.ampelio.Ampelio");
const QString ObjectPath = QStringLiteral("/org/ampelio/Ampelio");

// Exports the interface the command line calls. The Device property reports the simulator's
// terminal, so the command line takes that port as the window's. Every slot answers with errorName
// and the text "as the window said", so the exit code can come only from the error name.
class FailingWindow : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ampelio.Instrument1")
    Q_PROPERTY(QString Device READ Device)
public:
    QString device;
    QString errorName;

    QString Device() const { return device; }

public slots:
    // The reference parameters are the D-Bus out-arguments. Once the error reply is sent, the
    // return value is not delivered.
    double Measure(QString &, QString &, bool &, QString &) {
        Fail();
        return 0;
    }
    QString Send(const QString &) {
        Fail();
        return {};
    }
    QVariantMap State() {
        Fail();
        return {};
    }

private:
    // sendErrorReply comes from QDBusContext and only works inside a call delivered over D-Bus.
    void Fail() { sendErrorReply(errorName, QStringLiteral("as the window said")); }
};

} // namespace

class TestCliWindowErrors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void errorsGiveTheirCodes_data();
    void errorsGiveTheirCodes();

private:
    // All three members live for the whole test object and are registered once, in initTestCase.
    Kv5270Simulator m_simulator;
    FailingWindow m_window;
    QTemporaryDir m_config;
};

// The simulator is started only to have a real terminal path for the Device property. The object
// is registered first and then the name, so the object can answer as soon as the name appears.
void TestCliWindowErrors::initTestCase() {
    QVERIFY2(m_simulator.Start(), qPrintable(m_simulator.ErrorString()));
    m_window.device = m_simulator.TerminalPath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(
        bus.registerObject(ObjectPath, &m_window,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(BusName));
}

void TestCliWindowErrors::cleanupTestCase() {
    QDBusConnection::sessionBus().unregisterService(BusName);
    QDBusConnection::sessionBus().unregisterObject(ObjectPath);
}

// Each of the 8 errors is paired with the 3 commands, giving 24 rows. An unknown error name falls
// back to code 2, and InvalidArgs maps to 64.
void TestCliWindowErrors::errorsGiveTheirCodes_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");

    const struct {
        const char *error;
        int code;
    } errors[] = {
        {"org.ampelio.Error.PortBusy", 2},
        {"org.ampelio.Error.PortUnavailable", 2},
        {"org.ampelio.Error.NoInstrument", 3},
        {"org.ampelio.Error.Timeout", 4},
        {"org.ampelio.Error.NotAReading", 6},
        {"org.freedesktop.DBus.Error.InvalidArgs", 64},
        {"org.freedesktop.DBus.Error.LimitsExceeded", 2},
        // One the command line does not know: the port was not to be had.
        {"org.ampelio.Error.SomethingNew", 2},
    };
    const QStringList commands[] = {{"read"}, {"send", "F?"}, {"state"}};
    for (const auto &error : errors) {
        for (const QStringList &command : commands) {
            QTest::addRow("%s, %s", error.error, qPrintable(command.first()))
                << QString::fromLatin1(error.error) << command << error.code;
        }
    }
}

void TestCliWindowErrors::errorsGiveTheirCodes() {
    QFETCH(QString, error);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    m_window.errorName = error;
    // Clearing the records makes the empty-commands check apply to this row's run alone.
    m_simulator.ClearRecords();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    const ProcessRun run =
        RunToEnd(QStringLiteral(AMPELIO_CLI),
                 QStringList{"--port", m_simulator.TerminalPath()} + arguments, environment);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    QVERIFY2(run.err.contains(QStringLiteral("the running window: as the window said")),
             qPrintable(run.err));
    // The command went to the window alone.
    QVERIFY(m_simulator.Commands().isEmpty());
}

QTEST_MAIN(TestCliWindowErrors)
#include "tst_cliwindowerrors.moc"
