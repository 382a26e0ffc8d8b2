// The command line beside a window that is on the bus but never answers (hung in a long wait):
// no command waits for it past a moment; the port is opened directly, where the port's own
// lock refuses it if the window holds it.
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "link/RS232.h"

#include <QDBusConnection>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {

// The window's typed interface, as far as a client asks first; its thread is held up, so no
// call to it is ever answered.
class HungWindow : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ampelio.Instrument1")
    Q_PROPERTY(QString Device READ Device)
public:
    QString Device() const { return QString(); }
};

} // namespace

class TestCliHungWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup() { m_simulator.reset(); }

    void commandsDoNotWaitForAHungWindow_data();
    void commandsDoNotWaitForAHungWindow();

private:
    QDBusConnection m_bus{QString()};
    QThread m_windowThread;
    QSemaphore m_release;
    HungWindow *m_window = nullptr;
    std::unique_ptr<Kv5270Simulator> m_simulator;
};

void TestCliHungWindow::initTestCase() {
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hung"));
    QVERIFY(m_bus.isConnected());
    m_window = new HungWindow;
    m_window->moveToThread(&m_windowThread);
    m_windowThread.start();
    // The window's thread busy for good, as a window stuck in a long wait.
    QMetaObject::invokeMethod(
        m_window, [this] { m_release.acquire(); }, Qt::QueuedConnection);
    QVERIFY(m_bus.registerObject(QStringLiteral("/org/ampelio/Ampelio"), m_window,
                                 QDBusConnection::ExportAllProperties));
    QVERIFY(m_bus.registerService(QStringLiteral("org.ampelio.Ampelio")));
}

void TestCliHungWindow::cleanupTestCase() {
    m_bus.unregisterService(QStringLiteral("org.ampelio.Ampelio"));
    m_bus.unregisterObject(QStringLiteral("/org/ampelio/Ampelio"));
    m_release.release();
    m_windowThread.quit();
    m_windowThread.wait();
    delete m_window;
    QDBusConnection::disconnectFromBus(QStringLiteral("hung"));
}

void TestCliHungWindow::init() {
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
}

void TestCliHungWindow::commandsDoNotWaitForAHungWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("held"); // the port held, as the window holds the port it uses
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    QTest::newRow("read") << QStringList{"read"} << false << 0 << QString();
    QTest::newRow("state") << QStringList{"state"} << false << 0 << QString();
    QTest::newRow("log") << QStringList{"log", "--count", "2", "--interval", "0"} << false << 0
                         << QString();
    QTest::newRow("read, the port held") << QStringList{"read"} << true << 2 << "in use by";
    QTest::newRow("log, the port held")
        << QStringList{"log", "--count", "2"} << true << 2 << "in use by";
}

void TestCliHungWindow::commandsDoNotWaitForAHungWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, held);
    QFETCH(int, code);
    QFETCH(QString, error);
    RS232 holder;
    if (held)
        QCOMPARE(holder.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::tempPath() + "/no-config");
    // Far less than the minute of a call's time-out, and far more than a second on any machine.
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI),
                                    QStringList{"--port", m_simulator->TerminalPath()} + arguments,
                                    environment, 30000);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    QVERIFY2(run.err.contains(QStringLiteral("the running window does not answer")),
             qPrintable(run.err));
    if (!error.isEmpty())
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QCOMPARE(m_simulator->Commands().isEmpty(), held);
}

QTEST_GUILESS_MAIN(TestCliHungWindow)
#include "tst_clihungwindow.moc"
