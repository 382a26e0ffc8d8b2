// `ampelio-cli serve` as a user runs it, against the simulated instrument on a pseudo-terminal,
// driven by real D-Bus clients over a private session bus: Measure and the timed series
// (Started, Reading for each reading, Ended, Running), two services on two instruments at once
// under their own names, the command line's exchanges going through the service with no new
// detection (between a series' readings too), a lost link detected again, a clean end on a
// termination request, the port list showing the held device, and serve's own log at a pace,
// which a client's series replaces while it runs: its outputs opened before the service starts,
// its count of every row it writes, its failed readings and its journal.
#include "BrokerFixture.h"
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "ShortReplyTimeout.h"
#include "dde/ServeBusName.h"
#include "link/RS232.h"
#include "record/CsvText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Both interfaces below live at this one object path, so two services on two instruments differ
// only by bus name. A client is built from bus name, path and interface together.
const QString ObjectPath = QStringLiteral("/org/ampelio/Ampelio");
// The interface of Measure, the Reading signal and the Device property. Series below holds Start,
// Stop, Started, Ended and the Running property.
const QString Instrument = QStringLiteral("org.ampelio.Instrument1");
const QString Series = QStringLiteral("org.ampelio.Series1");
// Opening, detection and a reading each may take their whole time-out on a loaded machine.
constexpr int CallTimeoutMs = 60000;
// Bound for every polled wait and process wait here. The QTRY macros poll, so a fast machine
// returns long before it.
constexpr int WaitMs = 60000;

// A simulated instrument with the service that holds it.
struct Served {
    // The pseudo-terminal instrument. Its Commands keep every line serve sent it, in order, until
    // ClearRecords.
    Kv5270Simulator simulator;
    // The serve process on that terminal. Tests read its standard output for the bus name and its
    // standard error for summaries, and cleanup terminates it.
    QProcess serve;
    // The name serve is expected to take, computed beforehand from the terminal path by
    // ServeBusName::ForDevice. StartServed waits for it on the bus, and two simulators give two
    // different names.
    QString name;

    // The exchanges as text, e.g. {"I?", "S?"} for one detection and one reading. Tests compare
    // the whole list to show which exchanges happened and in what order.
    QStringList Received() const {
        QStringList lines;
        for (const ReceivedCommand &command : simulator.Commands())
            lines << QString::fromLatin1(command.line);
        return lines;
    }
    // Makes a new proxy on every call. A QSignalSpy must therefore watch a proxy the test keeps,
    // as the tests do with their instrument and series locals.
    std::unique_ptr<QDBusInterface> Client(const QString &interface) const {
        auto client = std::make_unique<QDBusInterface>(name, ObjectPath, interface,
                                                       QDBusConnection::sessionBus());
        // Without this, the library's default reply time-out would apply, and a call spanning a
        // detection on a loaded machine could outlast it.
        client->setTimeout(CallTimeoutMs);
        return client;
    }
};

// The readings of a recording, as its file holds them now.
QList<RecordedReading> FileReadings(const QString &path) {
    // A missing or unreadable file gives an empty list. Polls with isEmpty() or size() therefore
    // also cover the time before serve has made the file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? ParseReadings(file.readAll(), true)
                                          : QList<RecordedReading>();
}

// The fields of a log's rows, each as the file holds it (a failed reading's too), without the
// line of the columns' names: time, seconds, line, value, unit, reading, mark, list.
QList<QStringList> FileRecords(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> records;
    // Rows end in CRLF, so splitting "header\r\nrow1\r\nrow2\r\n" gives {header, row1, row2, ""}.
    // mid(1) drops the header, and the test below drops the empty last piece.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    for (const QString &line : lines.mid(1)) {
        // A complete file ends with a line end: nothing after the last one.
        if (const std::optional<QStringList> fields = ParseCsvRecord(line);
            fields && !line.isEmpty())
            records << *fields;
    }
    return records;
}

// What the service told its clients, in the order it told it: "reading", "started", "ended".
class BusEvents : public QObject {
    Q_OBJECT
public:
    // Filled by the slots in the order the bus delivers the signals. clientSeriesReplacesThePace
    // reads positions in this list.
    QStringList events;
public slots:
    // The slots take no arguments, so only which signal came, and when, is kept.
    void Reading() { events << QStringLiteral("reading"); }
    void Started() { events << QStringLiteral("started"); }
    void Ended() { events << QStringLiteral("ended"); }
};

// Asks the bus daemon whether some connection owns the name. Used both to wait for serve to start
// and to see the name released after termination.
bool Registered(const QString &name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

} // namespace

// Each test starts its simulators and serves through StartServed, and cleanup ends them after
// every test. m_folder lives as long as the test object and holds the config home, the CSV files
// and links.
class TestServe : public QObject {
    Q_OBJECT
signals:
    // A signal of the test object itself, with the arguments of the standard PropertiesChanged.
    // stopEndsARunningSeries connects the bus to it and records it with a QSignalSpy.
    void PropertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private slots:
    // Every test writes under m_folder, so each one first checks that the temporary folder exists.
    void init() { QVERIFY(m_folder.isValid()); }
    void cleanup();

    void measureAndSeries_data();
    void measureAndSeries();
    void stopEndsARunningSeries();
    void twoInstrumentsEachUnderItsOwnName();
    void commandsGoThroughTheServiceWithoutDetection_data();
    void commandsGoThroughTheServiceWithoutDetection();
    void lostLinkIsDetectedAgain();
    void lostLinkEndsTheSeries();
    void detectionKeepsNoClientWaiting();
    void terminationEndsCleanly_data();
    void terminationEndsCleanly();
    void portsShowsTheHeldDevice_data();
    void portsShowsTheHeldDevice();
    void secondServeOfADeviceIsRefused();
    void logsAtItsPace_data();
    void logsAtItsPace();
    void clientSeriesReplacesThePace();
    void publishesWhatItLogs();
    void unwritableOutputIsSaidBeforeServing_data();
    void unwritableOutputIsSaidBeforeServing();
    void countIsOfEveryRowWritten_data();
    void countIsOfEveryRowWritten();
    void failedReadingOfThePace_data();
    void failedReadingOfThePace();
    void journalsWithoutCsv();

private:
    // Each serve and each command line gets the caller's environment with its config home inside
    // m_folder. Tests that need more, such as a reply time-out, add it to a copy.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No assignments of the user's.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
        return environment;
    }
    // A simulator and a serve of its terminal, once the service has its name.
    Served &StartServed(const QProcessEnvironment &environment, const QStringList &options = {});
    // The same start with the test's plain environment.
    Served &StartServed(const QStringList &options = {}) {
        return StartServed(Environment(), options);
    }
    // Runs the program to its end with the same environment. AMPELIO_CLI is a string-literal macro
    // holding the program's path.
    ProcessRun Cli(const QStringList &arguments) {
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    }

    // Made with the test object and shared by all its tests. Files outlive a single test, which is
    // why the CSV names carry the data tag.
    QTemporaryDir m_folder;
    // Owns every Served in start order. The unique_ptr keeps each Served at one address when the
    // vector grows, so references from StartServed stay valid while later ones are added.
    std::vector<std::unique_ptr<Served>> m_served;
};

Served &TestServe::StartServed(const QProcessEnvironment &environment, const QStringList &options) {
    auto served = std::make_unique<Served>();
    served->simulator.SetPacing(false);
    // A log's rows tell by their values that none was lost or taken twice.
    served->simulator.SetCountingReadings(!options.isEmpty());
    // qFatal ends the whole run here, not this test alone.
    if (!served->simulator.Start())
        qFatal("the simulator does not start: %s", qPrintable(served->simulator.ErrorString()));
    // The name is known before serve starts, so the wait below can look for it on the bus.
    served->name = ServeBusName::ForDevice(served->simulator.TerminalPath());
    served->serve.setProcessEnvironment(environment);
    // The arguments are --port and the terminal, then serve, then the test's options. For example,
    // {"--interval", "0", "--count", "3"} gives --port <tty> serve --interval 0 --count 3.
    served->serve.start(QStringLiteral(AMPELIO_CLI),
                        QStringList{"--port", served->simulator.TerminalPath(), "serve"} + options);
    // Stored before the wait, so cleanup ends this serve even if the wait times out.
    m_served.push_back(std::move(served));
    Served &started = *m_served.back();
    // A serve that logs a count may have ended already.
    if (!QTest::qWaitFor(
            [&] {
                // Without options, only the name ends the wait. With options, a serve that has
                // already exited does too, e.g. after --count 1 back to back or after refusing its
                // output. A time-out only warns with serve's standard error, and the test's own
                // checks then report it.
                return Registered(started.name) ||
                       (!options.isEmpty() && started.serve.state() == QProcess::NotRunning);
            },
            WaitMs))
        qWarning("serve did not take its name: %s",
                 started.serve.readAllStandardError().constData());
    return started;
}

// Runs after each test, passed or failed. terminate sends SIGTERM, and only a serve still running
// after WaitMs is killed. Clearing m_served then destroys the simulators with their Served.
void TestServe::cleanup() {
    for (const auto &served : m_served) {
        served->serve.terminate();
        if (!served->serve.waitForFinished(WaitMs))
            served->serve.kill();
    }
    m_served.clear();
}

// An interval of 0.0 runs the series back to back, and count is how many readings Start asks for.
void TestServe::measureAndSeries_data() {
    QTest::addColumn<double>("interval");
    QTest::addColumn<uint>("count");

    QTest::newRow("back to back, one") << 0.0 << 1u;
    QTest::newRow("back to back, four") << 0.0 << 4u;
    QTest::newRow("paced, three") << 0.05 << 3u;
}

void TestServe::measureAndSeries() {
    QFETCH(double, interval);
    QFETCH(uint, count);
    Served &served = StartServed();
    QVERIFY(Registered(served.name));
    // Turned on after start, once the detection is done. The checks below expect the one-shot to
    // read 1.0 and the series' n-th reading n + 1.
    served.simulator.SetCountingReadings(true);
    const auto instrument = served.Client(Instrument);
    const auto series = served.Client(Series);
    // Made before any call, so the one-shot's Reading is entry 0 and the series' readings are
    // entries 1 to count.
    QSignalSpy readings(instrument.get(),
                        SIGNAL(Reading(QString, double, QString, QString, QString, QString)));
    QSignalSpy started(series.get(), SIGNAL(Started(double, uint)));
    QSignalSpy ended(series.get(), SIGNAL(Ended(uint, QString, QString)));

    // Measure replies with value, unit and reading text as arguments 0, 1 and 2.
    const QDBusMessage measured = instrument->call(QStringLiteral("Measure"));
    QCOMPARE(measured.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(measured.arguments().at(0).toDouble(), 1.0);
    QCOMPARE(measured.arguments().at(1).toString(), QStringLiteral("V"));
    QCOMPARE(measured.arguments().at(2).toString(), QStringLiteral("1.000 V"));
    QTRY_COMPARE_WITH_TIMEOUT(readings.size(), 1, WaitMs);
    // Argument 5 of Reading tells the kind: "one-shot" here, "series" below.
    QCOMPARE(readings.at(0).at(5).toString(), QStringLiteral("one-shot"));

    // The series is waited for through its Ended signal, not through Start's reply.
    const QDBusMessage start = series->call(QStringLiteral("Start"), interval, count);
    QCOMPARE(start.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, WaitMs);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toDouble(), interval);
    QCOMPARE(started.at(0).at(1).toUInt(), count);
    // Ended carries the readings taken, how the series ended and a reason, which is empty when it
    // is done.
    QCOMPARE(ended.at(0), (QVariantList{count, QStringLiteral("done"), QString()}));
    QCOMPARE(series->property("Running").toBool(), false);
    // The spy waits for every Reading signal: count + 1 with the one-shot.
    QTRY_COMPARE_WITH_TIMEOUT(readings.size(), int(count) + 1, WaitMs);
    for (uint n = 1; n <= count; ++n) {
        // For count 3, entries 1, 2 and 3 hold 2, 3 and 4, with the texts "2.000 V" to "4.000 V".
        const QVariantList &reading = readings.at(int(n));
        QCOMPARE(reading.at(1).toDouble(), double(n + 1));
        QCOMPARE(reading.at(3).toString(), QStringLiteral("%1.000 V").arg(n + 1));
        QCOMPARE(reading.at(5).toString(), QStringLiteral("series"));
    }
    // Detected once, when the service took the port.
    QCOMPARE(served.Received(), QStringList{"I?"} + QStringList(int(count) + 1, "S?"));
    // The series' summary on standard error, its readings alone (a busy machine may skip slots).
    const QRegularExpression summary(
        QStringLiteral("ampelio-cli: series done: %1 readings?, 0 failed, \\d+ missed slots?; V: "
                       "minimum 2, maximum %2, mean %3\n")
            .arg(count)
            .arg(count + 1)
            .arg((2.0 + count + 1) / 2));
    // Standard error is added up across polls, because each read drains what it returns. For count
    // 4 the regex wants minimum 2, maximum 5 and mean (2 + 5) / 2 = 3.5. For count 1, "readings?"
    // matches "1 reading" and the mean is 2.
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT(
        summary.match(QString::fromUtf8(err += served.serve.readAllStandardError())).hasMatch(),
        err.constData(), WaitMs);
}

void TestServe::stopEndsARunningSeries() {
    Served &served = StartServed();
    const auto instrument = served.Client(Instrument);
    const auto series = served.Client(Series);
    QSignalSpy readings(instrument.get(),
                        SIGNAL(Reading(QString, double, QString, QString, QString, QString)));
    QSignalSpy ended(series.get(), SIGNAL(Ended(uint, QString, QString)));
    // Records the test's own signal, which the bus connection below feeds with the service's
    // PropertiesChanged.
    QSignalSpy changed(this, &TestServe::PropertiesChanged);
    QVERIFY(QDBusConnection::sessionBus().connect(
        served.name, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this,
        SIGNAL(PropertiesChanged(QString, QVariantMap, QStringList))));

    // With a count of 0 the series runs until it is stopped, and this test relies on that.
    QCOMPARE(series->call(QStringLiteral("Start"), 0.02, 0u).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 2, WaitMs);
    QCOMPARE(series->property("Running").toBool(), true);
    // A second Start while one runs is refused with its own error name, and the first series goes
    // on.
    const QDBusMessage again = series->call(QStringLiteral("Start"), 1.0, 1u);
    QCOMPARE(again.errorName(), QStringLiteral("org.ampelio.Error.SeriesRunning"));
    QCOMPARE(series->call(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, WaitMs);
    QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("stopped"));
    // Ended's count is the number of readings taken. With no Measure in this test, every Reading
    // signal is a series reading, so the two numbers must meet.
    QTRY_COMPARE_WITH_TIMEOUT(uint(readings.size()), ended.at(0).at(0).toUInt(), WaitMs);
    QCOMPARE(series->property("Running").toBool(), false);
    // Watchers of the property were told of both changes.
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, WaitMs);
    // Change 0 is the start (Running true) and change 1 the stop (false), each on the Series
    // interface with Running alone in the map.
    for (const auto &[at, running] : {std::pair{0, true}, std::pair{1, false}}) {
        QCOMPARE(changed.at(at).at(0).toString(), Series);
        QCOMPARE(changed.at(at).at(1).toMap(), (QVariantMap{{"Running", running}}));
    }
    // A negative interval is refused as invalid arguments, checked after the series has ended.
    const QDBusMessage negative = series->call(QStringLiteral("Start"), -1.0, 1u);
    QCOMPARE(negative.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

void TestServe::twoInstrumentsEachUnderItsOwnName() {
    Served &first = StartServed();
    Served &second = StartServed();
    QVERIFY(Registered(first.name));
    QVERIFY(Registered(second.name));
    QVERIFY(first.name != second.name);
    // Each tells its name, for the script that started it.
    for (Served *served : {&first, &second}) {
        // The first line serve writes to standard output is its bus name. canReadLine waits for
        // the whole line.
        QTRY_VERIFY_WITH_TIMEOUT(served->serve.canReadLine(), WaitMs);
        QCOMPARE(QString::fromUtf8(served->serve.readLine()), served->name + QLatin1Char('\n'));
    }
    // Each simulator gets a different reading, so a call routed to the wrong instrument would show
    // in the text.
    first.simulator.QueueReadings({QStringLiteral("1.5 V")});
    second.simulator.QueueReadings({QStringLiteral("2.5 mA")});

    const QDBusMessage one = first.Client(Instrument)->call(QStringLiteral("Measure"));
    const QDBusMessage two = second.Client(Instrument)->call(QStringLiteral("Measure"));
    QCOMPARE(one.arguments().value(2).toString(), QStringLiteral("1.5 V"));
    QCOMPARE(two.arguments().value(2).toString(), QStringLiteral("2.5 mA"));
    QCOMPARE(first.Client(Instrument)->property("Device").toString(),
             first.simulator.TerminalPath());
    QCOMPARE(second.Client(Instrument)->property("Device").toString(),
             second.simulator.TerminalPath());
    // Each instrument was detected once and read once, and neither saw the other's call.
    QCOMPARE(first.Received(), (QStringList{"I?", "S?"}));
    QCOMPARE(second.Received(), (QStringList{"I?", "S?"}));
}

void TestServe::commandsGoThroughTheServiceWithoutDetection_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("seriesRunning");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("sent"); // by the command, after the service's detection

    // read prints the queued "12.34 mV" as 0.01234 V. With --json, the reading text appears as
    // queued.
    QTest::newRow("read") << QStringList{"read"} << false << "0.01234 V\n" << QStringList{"S?"};
    QTest::newRow("read, JSON") << QStringList{"read", "--json"} << false
                                << "\"reading\":\"12.34 mV\"" << QStringList{"S?"};
    QTest::newRow("send") << QStringList{"send", "F?"} << false << "VOLT\n" << QStringList{"F?"};
    // state sends four queries, and their order is compared exactly below.
    QTest::newRow("state") << QStringList{"state", "--json"} << false
                           << "\"function_name\":\"VOLT\"" << QStringList{"F?", "M?", "R?", "D?"};
    QTest::newRow("identify") << QStringList{"identify"} << false
                              << "KV5270 DIGITAL MULTIMETER SIMULATED V1.0\n"
                              << QStringList{"I?"};
    // These rows run the command while a series is between readings. The command's exchanges must
    // still come as one unbroken block.
    QTest::newRow("send, a series running") << QStringList{"send", "F?"} << true << "VOLT\n"
                                            << QStringList{"F?"};
    QTest::newRow("state, a series running")
        << QStringList{"state"} << true << "VOLT" << QStringList{"F?", "M?", "R?", "D?"};
}

void TestServe::commandsGoThroughTheServiceWithoutDetection() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, seriesRunning);
    QFETCH(QString, out);
    QFETCH(QStringList, sent);
    Served &served = StartServed();
    // Serve's own detection is the only exchange before the command. The records are then cleared,
    // so Received holds only what follows.
    QCOMPARE(served.Received(), QStringList{"I?"});
    served.simulator.ClearRecords();
    served.simulator.QueueReadings({QStringLiteral("12.34 mV")});
    const auto series = served.Client(Series);
    if (seriesRunning) {
        QCOMPARE(series->call(QStringLiteral("Start"), 0.02, 0u).type(),
                 QDBusMessage::ReplyMessage);
        // Two series readings are seen first, so the command meets a series that is truly running.
        QTRY_VERIFY_WITH_TIMEOUT(served.Received().count(QStringLiteral("S?")) >= 2, WaitMs);
    }

    // The command line is given the served terminal's path and must succeed while serve holds that
    // terminal.
    const ProcessRun run = Cli(QStringList{"--port", served.simulator.TerminalPath()} + arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    if (seriesRunning) {
        QCOMPARE(series->property("Running").toBool(), true);
        QCOMPARE(series->call(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    }
    // The series' readings around the command's, none within it.
    QStringList received = served.Received();
    // The command's lines must be contiguous from where the first of them appears, and what
    // remains must be series S? alone. For example, S? S? F? M? R? D? S? for state gives first =
    // 2, and removing four leaves three S?. With no series the remainder is empty, and 0 equals 0.
    const qsizetype first = received.indexOf(sent.constFirst());
    QVERIFY2(first >= 0, qPrintable(received.join(' ')));
    QCOMPARE(received.mid(first, sent.size()), sent);
    received.remove(first, sent.size());
    QCOMPARE(received.count(QStringLiteral("S?")), received.size());
}

void TestServe::lostLinkIsDetectedAgain() {
    QProcessEnvironment environment = Environment();
    // A short reply time-out makes each exchange with the silent instrument end quickly.
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                       QString::number(ShortReplyTimeoutMs));
    Served &served = StartServed(environment);
    const auto instrument = served.Client(Instrument);
    served.simulator.SetReplying(false);
    // With the simulator silent, Measure returns the Timeout error instead of a reading.
    const QDBusMessage lost = instrument->call(QStringLiteral("Measure"));
    QCOMPARE(lost.errorName(), QStringLiteral("org.ampelio.Error.Timeout"));
    // Cleared first: a retry of the service's own may detect the instrument as soon as it
    // answers.
    served.simulator.ClearRecords();
    served.simulator.SetReplying(true);

    served.simulator.QueueReadings({QStringLiteral("3.3 V")});
    const QDBusMessage back = instrument->call(QStringLiteral("Measure"));
    QCOMPARE(back.arguments().value(2).toString(), QStringLiteral("3.3 V"));
    // The instrument is detected again first; its reading then needs no more.
    QVERIFY(served.Received().startsWith(QStringLiteral("I?")));
    QCOMPARE(served.Received().constLast(), QStringLiteral("S?"));
    // A further Measure sends S? alone: the detection is not repeated once it has succeeded.
    served.simulator.ClearRecords();
    instrument->call(QStringLiteral("Measure"));
    QCOMPARE(served.Received(), QStringList{"S?"});
}

void TestServe::lostLinkEndsTheSeries() {
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                       QString::number(ShortReplyTimeoutMs));
    Served &served = StartServed(environment);
    const auto series = served.Client(Series);
    QSignalSpy ended(series.get(), SIGNAL(Ended(uint, QString, QString)));
    QCOMPARE(series->call(QStringLiteral("Start"), 0.02, 0u).type(), QDBusMessage::ReplyMessage);
    // Two readings are taken first, so the silence below falls in the middle of the series.
    QTRY_VERIFY_WITH_TIMEOUT(served.Received().count(QStringLiteral("S?")) >= 2, WaitMs);

    // The series ends as failed, with a reason naming the missing answer, while serve itself keeps
    // running.
    served.simulator.SetReplying(false);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, WaitMs);
    QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("failed"));
    QVERIFY2(ended.at(0).at(2).toString().contains(QStringLiteral("did not answer")),
             qPrintable(ended.at(0).at(2).toString()));
    QCOMPARE(series->property("Running").toBool(), false);
    // The service goes on, and serves again once the instrument answers.
    served.simulator.SetReplying(true);
    // The same service process answers a new Measure once the instrument replies again.
    QCOMPARE(served.Client(Instrument)->call(QStringLiteral("Measure")).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(served.serve.state(), QProcess::Running);
}

void TestServe::detectionKeepsNoClientWaiting() {
    // A silent instrument costs each detection the whole reply time-out: long enough for a call
    // to come while one runs.
    QProcessEnvironment environment = Environment();
    // Five seconds per silent try, unlike the short time-out the other lost-link tests use.
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"), QStringLiteral("5000"));
    Served &served = StartServed(environment);
    const auto instrument = served.Client(Instrument);
    served.simulator.SetReplying(false);
    QCOMPARE(instrument->call(QStringLiteral("Measure")).errorName(),
             QStringLiteral("org.ampelio.Error.Timeout"));

    // While the service's retry detects the instrument, a call is refused at once, saying why;
    // one that comes between two retries detects it itself.
    QDBusMessage refused;
    // Polls with real Measure calls until one is refused for the detection under way. A call that
    // lands between retries runs its own detection, and the poll just tries again. The assignment
    // keeps the last reply for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((refused = instrument->call(QStringLiteral("Measure")))
                                 .errorMessage()
                                 .contains(QStringLiteral("it is being detected again")),
                             WaitMs);
    // The refusal also names the terminal, so the client knows which instrument is being detected
    // again.
    QCOMPARE(refused.errorName(), QStringLiteral("org.ampelio.Error.NoInstrument"));
    QVERIFY2(refused.errorMessage().contains(served.simulator.TerminalPath()),
             qPrintable(refused.errorMessage()));

    // Then the instrument is served again.
    served.simulator.SetReplying(true);
    // Retried until a detection, the service's own or a call's, finds the instrument answering.
    QTRY_COMPARE_WITH_TIMEOUT(instrument->call(QStringLiteral("Measure")).type(),
                              QDBusMessage::ReplyMessage, WaitMs);
}

void TestServe::terminationEndsCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("seriesRunning");
    // Both signals, with and without a series, must end serve the same way.
    QTest::newRow("SIGTERM, idle") << SIGTERM << false;
    QTest::newRow("SIGTERM, a series running") << SIGTERM << true;
    QTest::newRow("SIGINT, a series running") << SIGINT << true;
}

void TestServe::terminationEndsCleanly() {
    QFETCH(int, signal);
    QFETCH(bool, seriesRunning);
    Served &served = StartServed();
    const auto series = served.Client(Series);
    QSignalSpy ended(series.get(), SIGNAL(Ended(uint, QString, QString)));
    if (seriesRunning)
        QCOMPARE(series->call(QStringLiteral("Start"), 0.02, 0u).type(),
                 QDBusMessage::ReplyMessage);

    ::kill(pid_t(served.serve.processId()), signal);
    // A normal exit with code 0, not death by the signal.
    QVERIFY(served.serve.waitForFinished(WaitMs));
    QCOMPARE(served.serve.exitStatus(), QProcess::NormalExit);
    QCOMPARE(served.serve.exitCode(), 0);
    // The bus name is released as serve ends.
    QTRY_VERIFY_WITH_TIMEOUT(!Registered(served.name), WaitMs);
    if (seriesRunning) {
        // A running series is ended as "stopped", as with Stop.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, WaitMs);
        QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("stopped"));
    }
    // The port is free again.
    RS232 serial;
    // Opening the terminal with result 0 shows that serve let go of the port.
    QCOMPARE(serial.OpenComPort(served.simulator.TerminalPath() + QLatin1Char(':')), qint16(0));
}

void TestServe::portsShowsTheHeldDevice_data() {
    QTest::addColumn<QStringList>("arguments"); // "<held>", "<free>": the two terminals
    QTest::addColumn<QStringList>("lines");     // "<name>": the serve's bus name

    // The held device's line names the service that holds it, by bus name.
    const QString held = QStringLiteral("<held>: held by ampelio-cli serve (<name>)");
    QTest::newRow("every device") << QStringList{"ports"} << QStringList{held, "<free>: Com3"};
    // With named ports, the output follows the order given, and a path that does not exist gets
    // its own line. The final "" is the empty piece after the last newline.
    QTest::newRow("named, probed")
        << QStringList{"ports", "--probe", "<free>", "<held>", "/dev/no such tty"}
        << QStringList{"<free>: Com3; a KV5270 answers: KV5270 DIGITAL MULTIMETER SIMULATED V1.0",
                       held, "/dev/no such tty: no such device", ""};
}

void TestServe::portsShowsTheHeldDevice() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    Served &served = StartServed();
    Kv5270Simulator free;
    free.SetPacing(false);
    QVERIFY2(free.Start(), qPrintable(free.ErrorString()));
    QProcessEnvironment environment = Environment();
    // Makes the free simulator's terminal appear as Com3 in the listing.
    environment.insert(QStringLiteral("AMPELIO_COM3"), free.TerminalPath());
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                       QString::number(ShortReplyTimeoutMs));
    // Fills the placeholders in a copy: terminal paths for <held> and <free>, then the bus name,
    // which sits inside <held>'s line.
    const auto filled = [&](QStringList texts) {
        texts.replaceInStrings(QStringLiteral("<held>"), served.simulator.TerminalPath());
        texts.replaceInStrings(QStringLiteral("<free>"), free.TerminalPath());
        return texts.replaceInStrings(QStringLiteral("<name>"), served.name);
    };

    // The ports command runs with the extended environment, not through Cli, so that it sees Com3
    // and the short time-out.
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), filled(arguments), environment);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    const QStringList out = run.out.split(QLatin1Char('\n'));
    // Named ports are compared line by line. The full listing is only checked to contain the
    // expected lines, in any order and among others.
    if (arguments.size() > 1) {
        QCOMPARE(out, filled(lines));
    } else {
        for (const QString &line : filled(lines))
            QVERIFY2(out.contains(line), qPrintable(run.out));
    }
    // The held one is never opened, the free one only to be asked who it is.
    QCOMPARE(served.Received(), QStringList{"I?"});
    QCOMPARE(free.Commands().size(), arguments.contains(QStringLiteral("--probe")) ? 1 : 0);
}

void TestServe::secondServeOfADeviceIsRefused() {
    Served &served = StartServed();
    // The same device by another path: a symbolic link, as a stable by-id name is.
    const QString link = m_folder.filePath(QStringLiteral("by-id link"));
    QVERIFY(QFile::link(served.simulator.TerminalPath(), link));

    // The same device reached by another path is still refused, with exit code 2.
    const ProcessRun run = Cli({"--port", link, "serve"});
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 2);
    // The message names the holder's bus name, so the user can find it.
    QVERIFY2(run.err.contains(QStringLiteral("is served already, as ") + served.name),
             qPrintable(run.err));
    // The refused serve sent nothing to the held instrument.
    QCOMPARE(served.Received(), QStringList{"I?"});
    // The link sits in m_folder, which outlives this test, so it is removed here.
    QFile::remove(link);
}

void TestServe::logsAtItsPace_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("marks"); // of the rows 1, 2, 3
    QTest::addColumn<QString>("summary");

    // With counting readings, the rows hold 1, 2 and 3, so the minimum, maximum and mean are known
    // in advance.
    QTest::newRow("count") << QStringList{"--interval", "0.05", "--count", "3"}
                           << QStringList{"", "", ""}
                           << QStringLiteral("3 readings, 0 failed, \\d+ missed slots?; V: minimum "
                                             "1, maximum 3, mean 2\n");
    // With --min 1 and --max 2.5, the values 1, 2 and 3 are marked " -", none and " +". The
    // minimum itself is marked.
    QTest::newRow("back to back, marked")
        << QStringList{"--interval", "0", "--count", "3", "--max", "2.5", "--min", "1"}
        << QStringList{" -", "", " +"}
        << QStringLiteral("3 readings, 0 failed, 0 missed slots; V: minimum 1, maximum 3, "
                          "mean 2\n");
}

void TestServe::logsAtItsPace() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, marks);
    QFETCH(QString, summary);
    // The data tag names the file, so each row writes its own log in the shared folder.
    const QString csv = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".csv");
    Served &served = StartServed(options + QStringList{"--csv", csv});

    // The count reached, serve ends as a log ends.
    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    const QString err = QString::fromUtf8(served.serve.readAllStandardError());
    QCOMPARE(served.serve.exitStatus(), QProcess::NormalExit);
    QVERIFY2(served.serve.exitCode() == 0, qPrintable(err));
    const QList<RecordedReading> rows = FileReadings(csv);
    QCOMPARE(rows.size(), 3);
    // The value after --interval: 0.05 for "count", 0 for back to back.
    const double interval =
        options.at(options.indexOf(QStringLiteral("--interval")) + 1).toDouble();
    double listed = -1;
    for (int n = 1; n <= 3; ++n) {
        const RecordedReading &row = rows.at(n - 1);
        QCOMPARE(row.sequence, qint64(n));
        QCOMPARE(row.value, std::optional<double>(n));
        QCOMPARE(row.mark, marks.at(n - 1));
        // The list's time: when its slot was due, as log lists it (a busy machine may skip
        // slots); back to back, when it was taken.
        bool number = false;
        // The time is the second tab-separated field of listLine, up to any space.
        const double time = row.listLine.section(QLatin1Char('\t'), 1, 1)
                                .section(QLatin1Char(' '), 0, 0)
                                .toDouble(&number);
        // Paced, each time must be strictly greater than the one before. Back to back, an equal
        // time within 1e-9 is allowed. listed starts at -1, so the first time only has to exceed
        // it.
        QVERIFY2(number && time > listed - (interval > 0 ? 0 : 1e-9), qPrintable(row.listLine));
        if (interval > 0) {
            // Paced times fall on whole slots, e.g. 0.15 / 0.05 = 3 within 1e-6. A skipped slot
            // only gives a larger whole number.
            const double due = time / interval;
            QVERIFY2(qAbs(due - std::round(due)) < 1e-6, qPrintable(row.listLine));
        }
        listed = time;
    }
    if (interval > 0)
        QCOMPARE(rows.at(0).listLine.section(QLatin1Char('\t'), 1, 1), QStringLiteral("0"));
    QVERIFY2(QRegularExpression(QStringLiteral("ampelio-cli: ") + summary).match(err).hasMatch(),
             qPrintable(err));
}

void TestServe::clientSeriesReplacesThePace() {
    const QString csv = m_folder.filePath(QStringLiteral("served.csv"));
    // No --count: serve logs at this pace until it is terminated below.
    Served &served = StartServed({"--interval", "0.1", "--csv", csv});
    BusEvents bus;
    QDBusConnection connection = QDBusConnection::sessionBus();
    QVERIFY(connection.connect(served.name, ObjectPath, Instrument, QStringLiteral("Reading"), &bus,
                               SLOT(Reading())));
    QVERIFY(connection.connect(served.name, ObjectPath, Series, QStringLiteral("Started"), &bus,
                               SLOT(Started())));
    QVERIFY(connection.connect(served.name, ObjectPath, Series, QStringLiteral("Ended"), &bus,
                               SLOT(Ended())));
    // The pace's readings go out as the Reading signal too.
    QTRY_VERIFY_WITH_TIMEOUT(bus.events.count(QStringLiteral("reading")) >= 2, WaitMs);

    // A slower series than the pace: a pace that went on would put its readings between.
    const auto series = served.Client(Series);
    QCOMPARE(series->call(QStringLiteral("Start"), 0.3, 3u).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(bus.events.contains(QStringLiteral("ended")), WaitMs);
    // Then the pace goes on.
    QTRY_VERIFY_WITH_TIMEOUT(bus.events.size() - bus.events.indexOf(QStringLiteral("ended")) > 2,
                             WaitMs);
    // The series' five events must be consecutive, with no pace reading between Started and Ended.
    const qsizetype begun = bus.events.indexOf(QStringLiteral("started"));
    QCOMPARE(bus.events.mid(begun, 5),
             (QStringList{"started", "reading", "reading", "reading", "ended"}));

    served.serve.terminate();
    QVERIFY(served.serve.waitForFinished(WaitMs));
    QCOMPARE(served.serve.exitCode(), 0);
    // Every reading in the same file, the series' among the pace's, numbered on.
    const QList<RecordedReading> rows = FileReadings(csv);
    // The file holds at least as many rows as Reading signals counted so far.
    QVERIFY(rows.size() >= bus.events.count(QStringLiteral("reading")));
    // Counting readings give 1, 2, ... across pace and series alike, so each row's sequence and
    // value both equal its row number.
    for (qsizetype n = 1; n <= rows.size(); ++n) {
        QCOMPARE(rows.at(n - 1).sequence, qint64(n));
        QCOMPARE(rows.at(n - 1).value, std::optional<double>(double(n)));
    }
    const QString err = QString::fromUtf8(served.serve.readAllStandardError());
    // The summary counts every row written, the series' included.
    QVERIFY2(err.contains(QStringLiteral("ampelio-cli: %1 readings, 0 failed").arg(rows.size())),
             qPrintable(err));
}

void TestServe::publishesWhatItLogs() {
    if (!BrokerFixture::Available())
        QSKIP("the mosquitto broker and its clients are not installed (Debian: mosquitto, "
              "mosquitto-clients)");
    const QString prefix = QStringLiteral("bench/served");
    BrokerFixture broker;
    // The broker is started in m_folder with one port for serve and another for the subscriber.
    QVERIFY2(broker.Start(m_folder.path(), {}), qPrintable(broker.ErrorString()));
    BrokerSubscriber subscriber;
    QVERIFY(subscriber.Start(broker.SubscriberPort(), prefix));
    const QString csv = m_folder.filePath(QStringLiteral("published.csv"));
    const QString url =
        QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.LoggerPort()).arg(prefix);
    Served &served = StartServed({"--interval", "0", "--count", "3", "--csv", csv, "--mqtt", url});

    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    QCOMPARE(served.serve.exitCode(), 0);
    const QList<RecordedReading> rows = FileReadings(csv);
    QCOMPARE(rows.size(), 3);
    // Every row on the broker, numbered as in the file; QoS 1 may bring one twice.
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.Readings(prefix + QStringLiteral("/reading")).size() >= 3,
                             WaitMs);
    // Keyed by seq, so a message delivered twice still counts once: seq 2 twice leaves three
    // entries.
    QMap<qint64, double> received;
    for (const QJsonObject &reading : subscriber.Readings(prefix + QStringLiteral("/reading")))
        received.insert(reading.value(QStringLiteral("seq")).toInteger(),
                        reading.value(QStringLiteral("value")).toDouble());
    QCOMPARE(received, (QMap<qint64, double>{{1, 1.0}, {2, 2.0}, {3, 3.0}}));
}

void TestServe::unwritableOutputIsSaidBeforeServing_data() {
    QTest::addColumn<QString>("csv"); // in the test's folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");

    // Exit code 5 for a folder that does not exist, and 64 for a file that is not a log. log must
    // give the same codes.
    QTest::newRow("a folder that is not there") << "missing/served.csv" << QByteArray() << 5;
    QTest::newRow("a file that is no log")
        << "notes.txt" << QByteArray("name;value\nlimit;3\n") << 64;
}

void TestServe::unwritableOutputIsSaidBeforeServing() {
    QFETCH(QString, csv);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    const QString path = m_folder.filePath(csv);
    // The foreign file is written only for the row that has content. The missing folder is left
    // missing.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QStringList options = {"--interval", "0", "--count", "1", "--csv", path};
    Served &served = StartServed(options);

    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    const QString err = QString::fromUtf8(served.serve.readAllStandardError());
    QCOMPARE(served.serve.exitCode(), code);
    // Nothing half-started: no bus name told, no port opened.
    QCOMPARE(served.serve.readAllStandardOutput(), QByteArray());
    QVERIFY2(!err.contains(QStringLiteral("serving")), qPrintable(err));
    // The simulator received nothing: serve refused the output before opening the port.
    QCOMPARE(served.Received(), QStringList());
    // As log ends for the same output.
    const ProcessRun log =
        Cli(QStringList{"--port", served.simulator.TerminalPath(), "log"} + options);
    QVERIFY2(log.finished, qPrintable(log.err));
    QCOMPARE(log.exitCode, code);
    // The foreign file is left byte for byte as it was, by serve and log alike.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestServe::countIsOfEveryRowWritten_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("clientCount");
    QTest::addColumn<QString>("clientEnd");

    // The counts work out as 1 pace reading, 2 of the client, then 1 more of the pace, making 4.
    // The client's series ends "done".
    QTest::newRow("a client's series within the count") << 4 << 2u << "done";
    // Here 1 pace reading and 2 of the client reach the count of 3. The client's series ends
    // "stopped", and serve exits.
    QTest::newRow("the count reached in a client's series") << 3 << 10u << "stopped";
}

void TestServe::countIsOfEveryRowWritten() {
    QFETCH(int, count);
    QFETCH(uint, clientCount);
    QFETCH(QString, clientEnd);
    const QString csv = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".csv");
    // A slow pace: its first reading comes at once, the next ones only after the client's.
    Served &served =
        StartServed({"--interval", "30", "--count", QString::number(count), "--csv", csv});
    const auto series = served.Client(Series);
    QSignalSpy ended(series.get(), SIGNAL(Ended(uint, QString, QString)));
    // Waits for the pace's first row before starting the client, so that row is in the count.
    QTRY_VERIFY_WITH_TIMEOUT(!FileReadings(csv).isEmpty(), WaitMs);
    QCOMPARE(series->call(QStringLiteral("Start"), 0.0, clientCount).type(),
             QDBusMessage::ReplyMessage);

    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    const QString err = QString::fromUtf8(served.serve.readAllStandardError());
    QVERIFY2(served.serve.exitCode() == 0, qPrintable(err));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, WaitMs);
    QCOMPARE(ended.at(0).at(1).toString(), clientEnd);
    // The file, the summary and the count agree.
    const QList<RecordedReading> rows = FileReadings(csv);
    // The file holds exactly count rows, the client's among them, numbered without gaps.
    QCOMPARE(rows.size(), count);
    for (int n = 1; n <= count; ++n) {
        QCOMPARE(rows.at(n - 1).sequence, qint64(n));
        QCOMPARE(rows.at(n - 1).value, std::optional<double>(n));
    }
    QVERIFY2(err.contains(QStringLiteral("ampelio-cli: %1 readings, 0 failed").arg(count)),
             qPrintable(err));
}

void TestServe::failedReadingOfThePace_data() {
    QTest::addColumn<bool>("keepGoing");
    QTest::addColumn<int>("code"); // with a termination request after the instrument is back

    // With --keep-going, the failure is written as a row and serve goes on until it is terminated,
    // exiting with 0. Without it, serve ends by itself with code 4.
    QTest::newRow("keep going") << true << 0;
    QTest::newRow("without keep going") << false << 4;
}

void TestServe::failedReadingOfThePace() {
    QFETCH(bool, keepGoing);
    QFETCH(int, code);
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                       QString::number(ShortReplyTimeoutMs));
    const QString csv = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".csv");
    QStringList options = {"--interval", "0.05", "--csv", csv};
    if (keepGoing)
        options << QStringLiteral("--keep-going");
    Served &served = StartServed(environment, options);
    // Two good rows first, so the failure comes after rows are numbered.
    QTRY_VERIFY_WITH_TIMEOUT(FileReadings(csv).size() >= 2, WaitMs);

    served.simulator.SetReplying(false);
    // A failed reading's row has no value.
    const auto lastValue = [&csv] { return FileRecords(csv).constLast().value(3); };
    if (keepGoing) {
        // Waits until the last row has an empty value column (index 3).
        QTRY_VERIFY_WITH_TIMEOUT(lastValue().isEmpty(), WaitMs);
        served.simulator.SetReplying(true);
        // The pace goes on once the instrument is detected again, the service all along.
        QTRY_VERIFY_WITH_TIMEOUT(!lastValue().isEmpty(), WaitMs);
        QVERIFY(Registered(served.name));
        served.serve.terminate();
    }
    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    const QByteArray err = served.serve.readAllStandardError();
    QCOMPARE(served.serve.exitStatus(), QProcess::NormalExit);
    QVERIFY2(served.serve.exitCode() == code, err.constData());

    // As log writes it: the failed reading's row, with --keep-going, and the rows numbered on.
    const QList<QStringList> rows = FileRecords(csv);
    qsizetype failed = 0;
    for (qsizetype n = 1; n <= rows.size(); ++n) {
        const QStringList &row = rows.at(n - 1);
        // Column 2 numbers every row, the failed one too: 1, 2, 3, ...
        QCOMPARE(row.value(2), QString::number(n));
        if (!row.value(3).isEmpty())
            continue;
        ++failed;
        // The reason where a mark would be, and no list line.
        QVERIFY2(row.value(6).contains(QStringLiteral("did not answer")),
                 qPrintable(row.join(',')));
        QCOMPARE(row.value(7), QString());
    }
    // There is one failed row with --keep-going and none without it. The summary below counts the
    // failure in both cases.
    QCOMPARE(failed, keepGoing ? 1 : 0);
    QVERIFY2(err.contains(", 1 failed"), err.constData());
}

void TestServe::journalsWithoutCsv() {
    if (!BrokerFixture::Available())
        QSKIP("the mosquitto broker and its clients are not installed (Debian: mosquitto, "
              "mosquitto-clients)");
    const QString prefix = QStringLiteral("bench/journal");
    BrokerFixture broker;
    QVERIFY2(broker.Start(m_folder.path(), {}), qPrintable(broker.ErrorString()));
    BrokerSubscriber subscriber;
    QVERIFY(subscriber.Start(broker.SubscriberPort(), prefix));
    const QString url =
        QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.LoggerPort()).arg(prefix);
    QProcessEnvironment environment = Environment();
    const QString state = m_folder.filePath(QStringLiteral("state"));
    // The state folder is set inside m_folder, so the journal is made there.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    Served &served = StartServed(environment, {"--interval", "0", "--count", "3", "--mqtt", url});
    QTRY_COMPARE_WITH_TIMEOUT(served.serve.state(), QProcess::NotRunning, WaitMs);
    QVERIFY2(served.serve.exitCode() == 0, served.serve.readAllStandardError().constData());

    // The day's journal of the device, in the state folder given.
    const QDir folder(state + QStringLiteral("/ampelio"));
    const QStringList journals = folder.entryList({QStringLiteral("*.csv")}, QDir::Files);
    // There is exactly one journal, named after the terminal's file name and today's ISO date.
    QCOMPARE(journals, QStringList{QFileInfo(served.simulator.TerminalPath()).fileName() + '-' +
                                   QDate::currentDate().toString(Qt::ISODate) + ".csv"});
    const QString journal = folder.filePath(journals.constFirst());
    QCOMPARE(FileReadings(journal).size(), 3);
    // A log of the same device numbers on in the same journal, and serve after it too.
    const ProcessRun log = RunToEnd(QStringLiteral(AMPELIO_CLI),
                                    {"--port", served.simulator.TerminalPath(), "log", "--interval",
                                     "0", "--count", "2", "--mqtt", url},
                                    environment);
    QVERIFY2(log.finished && log.exitCode == 0, qPrintable(log.err));
    const ProcessRun again = RunToEnd(QStringLiteral(AMPELIO_CLI),
                                      {"--port", served.simulator.TerminalPath(), "serve",
                                       "--interval", "0", "--count", "1", "--mqtt", url},
                                      environment);
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.err));
    // Neither the log nor the second serve started another journal.
    QCOMPARE(folder.entryList({QStringLiteral("*.csv")}, QDir::Files), journals);

    const QList<RecordedReading> rows = FileReadings(journal);
    // Three rows from the first serve, two from the log and one from the second serve.
    QCOMPARE(rows.size(), 6);
    QMap<qint64, double> written;
    for (const RecordedReading &row : rows)
        written.insert(row.sequence, row.value.value_or(-1));
    // Sequences 1 to 6 with no gap: each run numbers on from the journal.
    QCOMPARE(written.keys(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    // What the broker has is what the journal holds, under the same numbers.
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.Readings(prefix + QStringLiteral("/reading")).size() >= 6,
                             WaitMs);
    QMap<qint64, double> received;
    for (const QJsonObject &reading : subscriber.Readings(prefix + QStringLiteral("/reading")))
        received.insert(reading.value(QStringLiteral("seq")).toInteger(),
                        reading.value(QStringLiteral("value")).toDouble());
    // The broker's seq and value pairs match the journal's, row for row.
    QCOMPARE(received, written);
}

// Runs as a console application: only the bus, processes and files are used.
QTEST_GUILESS_MAIN(TestServe)
#include "tst_serve.moc"
