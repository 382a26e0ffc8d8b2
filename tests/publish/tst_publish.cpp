// The log's readings on a real broker, as a user runs it: every reading arrives as `log --json`
// prints it with the run it belongs to, over plain TCP and TLS, with a password from a file or
// the environment and a client certificate; a cut network, a killed logger, a wrong password, a
// missing certificate and a host that never answers lose no row, and the last does not hold the
// log's end; the broker keeps "offline" as the status once the logger is gone, however it went.
// And publish, which takes an existing recording there, and follows it as it grows.
#include "BrokerFixture.h"
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "SilentHost.h"
#include "TcpRelay.h"
#include "record/CsvText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString Prefix = QStringLiteral("bench/one");
const QString ReadingTopic = Prefix + QStringLiteral("/reading");
const QString StatusTopic = Prefix + QStringLiteral("/status");
const QString User = QStringLiteral("bench");
const QString Password = QStringLiteral("s3cret word");

// How the logger reaches the broker in a row of a test.
enum class Credentials { None, File, Environment };

} // namespace

Q_DECLARE_METATYPE(Credentials)

namespace {

// A reading names itself by its run and its number.
QPair<QString, qint64> Key(const QJsonObject &reading) {
    return {reading.value(QStringLiteral("run")).toString(),
            reading.value(QStringLiteral("seq")).toInteger()};
}

} // namespace

class TestPublish : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readingsArriveAsTheLogPrintsThem_data();
    void readingsArriveAsTheLogPrintsThem();
    void runNamesTheRecordingAndItsRowsGoOnce();
    void cutNetworkLosesNothing();
    void killedLoggerLosesNothing_data();
    void killedLoggerLosesNothing();
    void brokerFailuresAreSaidOnceAndLoggingGoesOn_data();
    void brokerFailuresAreSaidOnceAndLoggingGoesOn();
    void hostThatNeverAnswersDoesNotHoldTheEnd_data();
    void hostThatNeverAnswersDoesNotHoldTheEnd();
    void publishTakesARecordingAndFollowsIt();
    void refusedCommandLines_data();
    void refusedCommandLines();

private:
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AMPELIO_COM1"), m_simulator->TerminalPath());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath("config"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_folder->filePath("state"));
        environment.remove(QStringLiteral("AMPELIO_MQTT_PASSWORD"));
        return environment;
    }
    QString Path(const char *name) const { return m_folder->filePath(QLatin1String(name)); }
    QString Url(int port, bool tls = false) const {
        return QStringLiteral("%1://%2:%3/%4")
            .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"),
                 tls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"))
            .arg(port)
            .arg(Prefix);
    }
    bool StartBroker(const BrokerFixture::Access &access = {}) {
        if (!m_broker.Start(m_folder->path(), access)) {
            qWarning("%s", qPrintable(m_broker.ErrorString()));
            return false;
        }
        return m_subscriber->Start(m_broker.SubscriberPort(), Prefix);
    }
    void StartLog(QProcess &log, const QStringList &arguments) {
        log.setProcessEnvironment(Environment());
        log.start(QStringLiteral(AMPELIO_CLI), QStringList{"log"} + arguments);
        QVERIFY(log.waitForStarted(30000));
    }
    // The rows of a recording, through the recordings' own parser.
    static QList<RecordedReading> Rows(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return ParseReadings(file.readAll(), true);
    }
    // The readings received, each once.
    QHash<QPair<QString, qint64>, QJsonObject> Received() {
        QHash<QPair<QString, qint64>, QJsonObject> received;
        for (const QJsonObject &reading : m_subscriber->Readings(ReadingTopic))
            received.insert(Key(reading), reading);
        return received;
    }
    // Every row of the recording was received, with its value and reading, all in one run.
    bool AllRowsReceived(const QString &path) { return RowsReceived(Rows(path)); }
    // Those rows were: a condition that holds once it does, while the log goes on.
    bool RowsReceived(const QList<RecordedReading> &rows) {
        const auto received = Received();
        QSet<QString> runs;
        for (const auto &key : received.keys())
            runs << key.first;
        if (rows.isEmpty() || runs.size() != 1)
            return false;
        const QString run = *runs.cbegin();
        for (const RecordedReading &row : rows) {
            const QJsonObject reading = received.value({run, row.sequence});
            if (reading.isEmpty() || reading.value(QStringLiteral("reading")) != row.reading ||
                reading.value(QStringLiteral("value")).toDouble() != row.value.value_or(0))
                return false;
        }
        return true;
    }
    // The status last published, as the subscriber saw it.
    QByteArray LastStatus() {
        const QList<QByteArray> statuses = m_subscriber->Messages(StatusTopic);
        return statuses.isEmpty() ? QByteArray() : statuses.constLast();
    }
    QByteArray RetainedStatus() const {
        return BrokerSubscriber::Retained(m_broker.SubscriberPort(), StatusTopic);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Kv5270Simulator> m_simulator;
    BrokerFixture m_broker;
    std::unique_ptr<BrokerSubscriber> m_subscriber = std::make_unique<BrokerSubscriber>();
};

void TestPublish::initTestCase() {
    if (!BrokerFixture::Available())
        QSKIP("the mosquitto broker and its clients are not installed (Debian: mosquitto, "
              "mosquitto-clients)");
}

void TestPublish::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
}

void TestPublish::cleanup() {
    m_subscriber = std::make_unique<BrokerSubscriber>();
    m_broker.Stop();
    m_simulator.reset();
}

void TestPublish::readingsArriveAsTheLogPrintsThem_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Credentials>("credentials");
    QTest::addColumn<bool>("journal"); // no --csv: the rows' file is the day's journal
    // The broker requires a certificate of the test's authority, which the log shows.
    QTest::addColumn<bool>("clientCertificate");
    QTest::newRow("plain, CSV file") << false << Credentials::None << false << false;
    QTest::newRow("TLS, password file") << true << Credentials::File << false << false;
    QTest::newRow("password from the environment, journal")
        << false << Credentials::Environment << true << false;
    QTest::newRow("TLS, no password, journal") << true << Credentials::None << true << false;
    QTest::newRow("TLS, client certificate") << true << Credentials::None << false << true;
    QTest::newRow("TLS, client certificate and password, journal")
        << true << Credentials::File << true << true;
}

void TestPublish::readingsArriveAsTheLogPrintsThem() {
    QFETCH(bool, tls);
    QFETCH(Credentials, credentials);
    QFETCH(bool, journal);
    QFETCH(bool, clientCertificate);
    BrokerFixture::Access access;
    access.tls = tls;
    access.clientCertificate = clientCertificate;
    if (credentials != Credentials::None) {
        access.user = User;
        access.password = Password;
    }
    QVERIFY(StartBroker(access));

    QStringList arguments = {
        "--json", "--interval", "0", "--count", "5", "--mqtt", Url(m_broker.LoggerPort(), tls)};
    if (!journal)
        arguments << "--csv" << Path("log.csv");
    if (tls)
        arguments << "--mqtt-cafile" << m_broker.CaFile();
    if (clientCertificate)
        arguments << "--mqtt-cert" << m_broker.ClientCertificate() << "--mqtt-key"
                  << m_broker.ClientKey();
    QProcessEnvironment environment = Environment();
    if (credentials != Credentials::None)
        arguments << "--mqtt-user" << User;
    if (credentials == Credentials::File) {
        QFile file(Path("password"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Password.toUtf8() + '\n');
        file.close();
        arguments << "--mqtt-password-file" << file.fileName();
    } else if (credentials == Credentials::Environment) {
        environment.insert(QStringLiteral("AMPELIO_MQTT_PASSWORD"), Password);
    }
    const ProcessRun run =
        RunToEnd(QStringLiteral(AMPELIO_CLI), QStringList{"log"} + arguments, environment);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    // Nothing to complain about: the broker took every reading, as the summary says.
    QVERIFY2(QRegularExpression(QStringLiteral("^ampelio-cli: 5 readings, 0 failed, 0 missed "
                                               "slots, 5 published; V: [^\\n]*\\n$"))
                 .match(run.err)
                 .hasMatch(),
             qPrintable(run.err));
    const QStringList printed = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), 5);

    // Each message is the object the log printed, with the run.
    QTRY_COMPARE_WITH_TIMEOUT(m_subscriber->Readings(ReadingTopic).size(), 5, 60000);
    const QList<QJsonObject> readings = m_subscriber->Readings(ReadingTopic);
    const QString runName = readings.constFirst().value(QStringLiteral("run")).toString();
    QVERIFY(!QUuid::fromString(runName).isNull());
    for (int k = 0; k < 5; ++k) {
        QJsonObject reading = readings.at(k);
        QCOMPARE(reading.take(QStringLiteral("run")).toString(), runName);
        QCOMPARE(reading, QJsonDocument::fromJson(printed.at(k).toUtf8()).object());
    }
    // Each seq is its row's line in the file the rows went to.
    const QString file =
        journal ? Path("state/ampelio/") + QFileInfo(m_simulator->TerminalPath()).fileName() +
                      QDate::currentDate().toString(QStringLiteral("-yyyy-MM-dd")) +
                      QStringLiteral(".csv")
                : Path("log.csv");
    QVERIFY(AllRowsReceived(file));
    QVERIFY(QFile::exists(file + QStringLiteral(".published")));

    QCOMPARE(m_subscriber->Messages(StatusTopic),
             (QList<QByteArray>{QByteArrayLiteral("online"), QByteArrayLiteral("offline")}));
    QCOMPARE(RetainedStatus(), QByteArrayLiteral("offline"));
}

void TestPublish::runNamesTheRecordingAndItsRowsGoOnce() {
    QVERIFY(StartBroker());
    const QStringList common = {"--interval", "0",      "--count",
                                "3",          "--mqtt", Url(m_broker.LoggerPort())};
    // Twice into one file, once into another.
    for (const char *name : {"first.csv", "first.csv", "second.csv"}) {
        const ProcessRun run =
            RunToEnd(QStringLiteral(AMPELIO_CLI), QStringList{"log", "--csv", Path(name)} + common,
                     Environment());
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_subscriber->Readings(ReadingTopic).size(), 9, 60000);
    QList<QPair<QString, qint64>> keys;
    for (const QJsonObject &reading : m_subscriber->Readings(ReadingTopic))
        keys << Key(reading);
    // The resumed file's rows go on in its run; the rows already taken do not go again.
    const QString first = keys.at(0).first;
    const QString second = keys.at(6).first;
    QVERIFY(first != second);
    QCOMPARE(keys, (QList<QPair<QString, qint64>>{{first, 1},
                                                  {first, 2},
                                                  {first, 3},
                                                  {first, 4},
                                                  {first, 5},
                                                  {first, 6},
                                                  {second, 1},
                                                  {second, 2},
                                                  {second, 3}}));
}

void TestPublish::cutNetworkLosesNothing() {
    QVERIFY(StartBroker());
    TcpRelay relay(quint16(m_broker.LoggerPort()));
    QVERIFY(relay.Mend());
    QProcess log;
    StartLog(log, {"--interval", "0.05", "--csv", Path("log.csv"), "--mqtt", Url(relay.Port())});
    QTRY_VERIFY_WITH_TIMEOUT(m_subscriber->Readings(ReadingTopic).size() >= 5, 60000);

    relay.Cut();
    // Readings go on into the file while the broker is out of reach.
    const qsizetype seen = m_subscriber->Readings(ReadingTopic).size();
    QTRY_VERIFY_WITH_TIMEOUT(Rows(Path("log.csv")).size() >= seen + 40, 60000);
    QCOMPARE(log.state(), QProcess::Running);
    QVERIFY(relay.Mend());
    // They reach the broker while the log runs.
    QTRY_VERIFY_WITH_TIMEOUT(Rows(Path("log.csv")).size() >= seen + 60, 60000);
    const QList<RecordedReading> rows = Rows(Path("log.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(RowsReceived(rows), 120000);
    QCOMPARE(log.state(), QProcess::Running);

    ::kill(pid_t(log.processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(log.state(), QProcess::NotRunning, 60000);
    QCOMPARE(log.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsReceived(Path("log.csv")), 60000);
    const QString err = QString::fromUtf8(log.readAllStandardError());
    // The loss is said once, and the return.
    QCOMPARE(err.count(QStringLiteral("the connection was lost")), 1);
    QCOMPARE(err.count(QStringLiteral("takes the readings")), 1);
    QCOMPARE(RetainedStatus(), QByteArrayLiteral("offline"));
}

void TestPublish::killedLoggerLosesNothing_data() {
    QTest::addColumn<bool>("cut"); // the broker is out of reach when the logger is killed
    QTest::newRow("broker out of reach") << true;
    QTest::newRow("broker connected") << false;
}

void TestPublish::killedLoggerLosesNothing() {
    QFETCH(bool, cut);
    QVERIFY(StartBroker());
    TcpRelay relay(quint16(m_broker.LoggerPort()));
    QVERIFY(relay.Mend());
    const QStringList arguments = {"--csv", Path("log.csv"), "--mqtt", Url(relay.Port())};
    QProcess log;
    StartLog(log, QStringList{"--interval", "0.05"} + arguments);
    QTRY_VERIFY_WITH_TIMEOUT(m_subscriber->Readings(ReadingTopic).size() >= 3, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(LastStatus(), QByteArrayLiteral("online"), 60000);
    if (cut) {
        relay.Cut();
        const qsizetype seen = m_subscriber->Readings(ReadingTopic).size();
        QTRY_VERIFY_WITH_TIMEOUT(Rows(Path("log.csv")).size() >= seen + 30, 60000);
    }
    log.kill();
    QVERIFY(log.waitForFinished(60000));
    // The broker says so as the connection's will.
    QTRY_COMPARE_WITH_TIMEOUT(LastStatus(), QByteArrayLiteral("offline"), 60000);
    QCOMPARE(RetainedStatus(), QByteArrayLiteral("offline"));
    if (cut)
        QVERIFY(!AllRowsReceived(Path("log.csv")));

    // The next run publishes what the killed one left, then its own.
    QVERIFY(relay.Mend());
    const ProcessRun next =
        RunToEnd(QStringLiteral(AMPELIO_CLI),
                 QStringList{"log", "--interval", "0", "--count", "3"} + arguments, Environment());
    QVERIFY2(next.finished && next.exitCode == 0, qPrintable(next.err));
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsReceived(Path("log.csv")), 60000);
    QCOMPARE(RetainedStatus(), QByteArrayLiteral("offline"));
}

void TestPublish::brokerFailuresAreSaidOnceAndLoggingGoesOn_data() {
    QTest::addColumn<QString>("broker"); // what stands at the address the log is given
    QTest::addColumn<QString>("said");
    QTest::newRow("wrong password") << "wrong password"
                                    << "not authorised";
    QTest::newRow("refused") << "nothing listening"
                             << "Connection refused";
    QTest::newRow("refused, TLS") << "nothing listening for TLS"
                                  << "Connection refused";
    QTest::newRow("unknown host") << "unknown host"
                                  << "unknown host broker.invalid";
    QTest::newRow("certificate not trusted") << "untrusted TLS"
                                             << "TLS failed";
    QTest::newRow("no client certificate") << "client certificate required"
                                           << "TLS failed";
}

void TestPublish::brokerFailuresAreSaidOnceAndLoggingGoesOn() {
    QFETCH(QString, broker);
    QFETCH(QString, said);
    const bool certificateRequired = broker == QLatin1String("client certificate required");
    const bool tls = certificateRequired || broker == QLatin1String("untrusted TLS");
    QVERIFY(StartBroker({tls, User, Password, certificateRequired}));
    QFile file(Path("password"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broker == QLatin1String("wrong password") ? "not the password\n"
                                                         : Password.toUtf8() + '\n');
    file.close();
    QString url = Url(m_broker.LoggerPort(), tls);
    if (broker == QLatin1String("nothing listening"))
        url = Url(FreeLoopbackPort());
    else if (broker == QLatin1String("nothing listening for TLS"))
        url = Url(FreeLoopbackPort(), true);
    else if (broker == QLatin1String("unknown host"))
        url = QStringLiteral("mqtt://broker.invalid/") + Prefix;
    // Long enough for the connection to be tried again; the system's authorities do not know
    // the test's. Quiet: the broker's failure is an error, said all the same, and the summary
    // is not.
    QStringList arguments = {
        "log",         "--quiet", "--interval",           "0.1",          "--count",
        "40",          "--csv",   Path("log.csv"),        "--mqtt",       url,
        "--mqtt-user", User,      "--mqtt-password-file", file.fileName()};
    if (certificateRequired)
        arguments << "--mqtt-cafile" << m_broker.CaFile();
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Rows(Path("log.csv")).size(), 40);
    // Said once, whatever the attempts; the password is never shown.
    QVERIFY2(run.err.count(said) == 1, qPrintable(run.err));
    QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral("not the password")));
    QVERIFY(!run.err.contains(Password));
    QVERIFY(m_subscriber->Readings(ReadingTopic).isEmpty());
}

void TestPublish::hostThatNeverAnswersDoesNotHoldTheEnd_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

void TestPublish::hostThatNeverAnswersDoesNotHoldTheEnd() {
    QFETCH(bool, tls);
    QVERIFY(StartBroker({tls, {}, {}}));
    SilentHost silent;
    QVERIFY(silent.Port() != 0);
    QStringList arguments = {"log", "--interval", "0", "--count", "3", "--csv", Path("log.csv")};
    if (tls)
        arguments << "--mqtt-cafile" << m_broker.CaFile();
    QProcess log;
    log.setProcessEnvironment(Environment());
    log.start(QStringLiteral(AMPELIO_CLI),
              arguments + QStringList{"--mqtt", Url(silent.Port(), tls)});
    QVERIFY(log.waitForStarted(30000));
    // Timed from the last row on the disk, so that only the end is timed, however slowly the
    // machine started the program.
    QTRY_COMPARE_WITH_TIMEOUT(Rows(Path("log.csv")).size(), 3, 60000);
    QElapsedTimer ending;
    ending.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.state() == QProcess::NotRunning, 60000);
    QVERIFY2(log.exitStatus() == QProcess::NormalExit && log.exitCode() == 0,
             log.readAllStandardError().constData());
    // The end waits the grace (10 s) only for a broker that has the connection request; the
    // connect under way here is left behind well within it.
    QVERIFY2(ending.elapsed() < 10000, qPrintable(QString::number(ending.elapsed())));
    // Nothing is marked as published: the next run, given the broker, publishes every row.
    QVERIFY(!QFile::exists(Path("log.csv") + QStringLiteral(".published")));
    const ProcessRun next =
        RunToEnd(QStringLiteral(AMPELIO_CLI),
                 arguments + QStringList{"--mqtt", Url(m_broker.LoggerPort(), tls)}, Environment());
    QVERIFY2(next.finished && next.exitCode == 0, qPrintable(next.err));
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsReceived(Path("log.csv")), 60000);
    QCOMPARE(Rows(Path("log.csv")).size(), 6);
}

void TestPublish::publishTakesARecordingAndFollowsIt() {
    QVERIFY(StartBroker());
    const auto logRows = [&](const char *count) {
        const ProcessRun run = RunToEnd(
            QStringLiteral(AMPELIO_CLI),
            {"log", "--interval", "0", "--count", count, "--csv", Path("log.csv")}, Environment());
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    };
    // A recording made without a broker goes whole, then publish ends.
    logRows("4");
    const QStringList publish = {"publish", Path("log.csv"), "--mqtt", Url(m_broker.LoggerPort())};
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), publish, Environment());
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY(AllRowsReceived(Path("log.csv")));

    // Followed, it goes on as the file grows, from where the broker has it.
    QProcess follower;
    follower.setProcessEnvironment(Environment());
    follower.start(QStringLiteral(AMPELIO_CLI), publish + QStringList{"--follow"});
    QVERIFY(follower.waitForStarted(30000));
    QTRY_COMPARE_WITH_TIMEOUT(LastStatus(), QByteArrayLiteral("online"), 60000);
    // Rows that come well after the follower has had the file's, as an instrument's would.
    m_simulator->SetReplyDelayMs(300);
    logRows("3");
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsReceived(Path("log.csv")), 60000);
    QCOMPARE(follower.state(), QProcess::Running);
    ::kill(pid_t(follower.processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(follower.state(), QProcess::NotRunning, 60000);
    QCOMPARE(follower.exitCode(), 0);
    QCOMPARE(m_subscriber->Readings(ReadingTopic).size(), 7);
    QCOMPARE(RetainedStatus(), QByteArrayLiteral("offline"));
}

void TestPublish::refusedCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("password in the address")
        << QStringList{"log", "--mqtt", "mqtt://bench:secret@localhost/lab"} << "holds a password";
    QTest::newRow("not an MQTT address")
        << QStringList{"log", "--mqtt", "http://localhost/lab"} << "--mqtt takes";
    QTest::newRow("authority without TLS")
        << QStringList{"log", "--mqtt", "mqtt://localhost/lab", "--mqtt-cafile", "/etc/hostname"}
        << "--mqtt-cafile is for mqtts://";
    QTest::newRow("certificate without key")
        << QStringList{"log", "--mqtt", "mqtts://localhost/lab", "--mqtt-cert", "/etc/hostname"}
        << "--mqtt-cert and --mqtt-key go together";
    QTest::newRow("broker without --mqtt")
        << QStringList{"log", "--mqtt-user", "bench"} << "--mqtt-user is for --mqtt";
    QTest::newRow("broker for read")
        << QStringList{"read", "--mqtt", "mqtt://localhost/lab"} << "--mqtt is for log";
}

void TestPublish::refusedCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 64);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral("secret")));
    // Refused before the instrument is asked anything.
    QVERIFY(m_simulator->Commands().isEmpty());
}

QTEST_GUILESS_MAIN(TestPublish)
#include "tst_publish.moc"
