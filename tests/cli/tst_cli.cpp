// The command line as a user runs it, against the simulated instrument on a pseudo-terminal:
// its outputs, its exit codes and messages, the log's pace, its CSV file (appended, resumed,
// complete after a termination request) and a link lost under it.
#include "CsvText.h"
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "RS232.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString Identity = QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0");
const QByteArray Dc1 = QByteArrayLiteral("\x11");
const QString Header = QStringLiteral("time,seconds,line,value,unit,reading,mark");

// What a test sets up besides the running simulator.
enum class Setup { None, HeldPort, WrongIdentity, Silent, SilentAfterIdentity, ForeignFile };

QString WithoutTimes(QString text) {
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d"));
    return text.replace(time, QStringLiteral("<time>"));
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_simulator.reset(); }

    void exchanges_data();
    void exchanges();
    void failures_data();
    void failures();
    void replies_data();
    void replies();
    void logKeepsItsPace_data();
    void logKeepsItsPace();
    void logMarksAsTheWindowsThresholds();
    void logResumesAnExistingLog();
    void terminationMidLogLeavesACompleteFile();
    void removedLogFolderEndsTheLog();
    void lostLinkEndsTheLog();
    void keepGoingWaitsForTheAdapter();
    void helpAndVersionNeedNoDisplayNorBus();
    void everyExitCodeIsDocumented();

private:
    ProcessRun Cli(const QStringList &arguments) {
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    }
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AMPELIO_COM1"), m_simulator->TerminalPath());
        // No assignments of the user's, and nothing of the real home touched.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
        return environment;
    }
    QStringList ReceivedLines() const {
        QStringList lines;
        for (const ReceivedCommand &command : m_simulator->Commands())
            lines << QString::fromLatin1(command.line);
        return lines;
    }
    static QStringList FileLines(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // A complete file ends with a line end: nothing after the last one.
        if (lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString LogPath() const { return m_folder.filePath(QStringLiteral("log.csv")); }

    QTemporaryDir m_folder;
    std::unique_ptr<Kv5270Simulator> m_simulator;
};

void TestCli::init() {
    QVERIFY(m_folder.isValid());
    QFile::remove(LogPath());
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
}

void TestCli::exchanges_data() {
    QTest::addColumn<QStringList>("arguments"); // "<port>" stands for the simulator's terminal
    QTest::addColumn<QStringList>("readings");  // the next readings the instrument gives
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("sent");

    const QStringList measured = {"I?", "S?"};
    QTest::newRow("read, Com1 by default") << QStringList{"read"} << QStringList{"12.34 mV"}
                                           << "0.01234 V\n" << measured;
    QTest::newRow("read, a path") << QStringList{"--port", "<port>", "read"}
                                  << QStringList{"4.7 KOhm"} << "4700 Ohm\n" << measured;
    QTest::newRow("read, overload") << QStringList{"read"} << QStringList{" O.L"}
                                    << "O.L (overload)\n" << measured;
    QTest::newRow("read, JSON")
        << QStringList{"read", "--json"} << QStringList{"12.34 mV"}
        << "{\"overload\":false,\"reading\":\"12.34 mV\",\"time\":\"<time>\",\"unit\":\"V\","
           "\"value\":0.01234}\n"
        << measured;
    QTest::newRow("read, JSON, overload")
        << QStringList{"--json", "read"} << QStringList{" O.L"}
        << "{\"overload\":true,\"reading\":\" O.L\",\"time\":\"<time>\",\"unit\":\"\","
           "\"value\":null}\n"
        << measured;
    QTest::newRow("identify") << QStringList{"identify"} << QStringList() << Identity + "\n"
                              << QStringList{"I?"};
    QTest::newRow("send") << QStringList{"send", "F?"} << QStringList() << "VOLT\n"
                          << QStringList{"I?", "F?"};
    QTest::newRow("state") << QStringList{"state"} << QStringList()
                           << "function  1 VOLT\nmode      1 DC\nbeep      5 BN(BEEP-OFF)\n"
                              "range    12 autoranging, range 2\ndisplay   4 NORMAL\n"
                           << QStringList{"I?", "F?", "M?", "R?", "D?"};
    QTest::newRow("state, JSON")
        << QStringList{"state", "--json"} << QStringList()
        << "{\"beep\":5,\"beep_name\":\"BN(BEEP-OFF)\",\"display\":4,\"function\":1,"
           "\"function_name\":\"VOLT\",\"mode\":1,\"mode_name\":\"DC\",\"range\":12}\n"
        << QStringList{"I?", "F?", "M?", "R?", "D?"};
}

void TestCli::exchanges() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, readings);
    QFETCH(QString, out);
    QFETCH(QStringList, sent);
    m_simulator->QueueReadings(readings);
    arguments.replaceInStrings(QStringLiteral("<port>"), m_simulator->TerminalPath());

    const ProcessRun run = Cli(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(WithoutTimes(run.out), out);
    QCOMPARE(run.err, QString());
    QCOMPARE(ReceivedLines(), sent);
}

void TestCli::failures_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("arguments"); // "<folder>": a folder of the test's
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("errors"); // parts of standard error
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("no such device")
        << Setup::None << QStringList{"--port", "/dev/no-such-port", "read"} << 2
        << QStringList{"cannot open /dev/no-such-port: there is no such device"} << QStringList();
    QTest::newRow("a folder") << Setup::None << QStringList{"--port", "<folder>", "state"} << 2
                              << QStringList{"it is a folder, not a serial device"}
                              << QStringList();
    QTest::newRow("held by another program")
        << Setup::HeldPort << QStringList{"read"} << 2 << QStringList{"in use by tst_cli (pid "}
        << QStringList();
    QTest::newRow("another instrument")
        << Setup::WrongIdentity << QStringList{"read"} << 3
        << QStringList{"Detection KV5270: Can't find the instrument", "no KV5270 answered on Com1"}
        << QStringList{"I?"};
    QTest::newRow("instrument off")
        << Setup::Silent << QStringList{"identify"} << 3
        << QStringList{"Communications: Response time-out occurs"} << QStringList{"I?"};
    QTest::newRow("silent after detection")
        << Setup::SilentAfterIdentity << QStringList{"read"} << 4
        << QStringList{"the instrument did not answer within 5 s"} << QStringList{"I?", "S?"};
    QTest::newRow("log, silent after detection")
        << Setup::SilentAfterIdentity << QStringList{"log", "--interval", "0"} << 4
        << QStringList{"the instrument did not answer within 5 s"} << QStringList{"I?", "S?"};
    QTest::newRow("disk full") << Setup::None
                               << QStringList{"log", "--count", "1", "--csv", "/dev/full"} << 5
                               << QStringList{"cannot write /dev/full: No space left on device"}
                               << QStringList();
    QTest::newRow("log into a folder")
        << Setup::None << QStringList{"log", "--csv", "<folder>"} << 64
        << QStringList{"is a folder"} << QStringList();
    QTest::newRow("log into another kind of file")
        << Setup::ForeignFile << QStringList{"log", "--csv", "<folder>/notes.txt"} << 64
        << QStringList{"is not a log of this format; it is left as it is"} << QStringList();
    QTest::newRow("no command") << Setup::None << QStringList() << 64
                                << QStringList{"a command is needed"} << QStringList();
    QTest::newRow("unknown command") << Setup::None << QStringList{"measure"} << 64
                                     << QStringList{"unknown command \"measure\""}
                                     << QStringList();
    QTest::newRow("send, 30 characters")
        << Setup::None << QStringList{"send", QString(30, 'A')} << 64
        << QStringList{"at most 29 characters"} << QStringList();
    QTest::newRow("send, outside the code page")
        << Setup::None << QStringList{"send", QStringLiteral("S\u2126")} << 64
        << QStringList{"at most 29 characters"} << QStringList();
    QTest::newRow("send, an error reply") << Setup::None << QStringList{"send", "d? "} << 6
                                          << QStringList{"the instrument answered with an "
                                                         "error: ERR"}
                                          << QStringList{"I?", "d? "};
    QTest::newRow("send, a CR before a second command")
        << Setup::None << QStringList{"send", "F?\rBY"} << 64
        << QStringList{"a command holds no control character"} << QStringList();
    QTest::newRow("send, a line feed") << Setup::None << QStringList{"send", "F?\n"} << 64
                                       << QStringList{"no control character"} << QStringList();
    QTest::newRow("send, a DC1") << Setup::None << QStringList{"send", "F?\x11"} << 64
                                 << QStringList{"no control character"} << QStringList();
    QTest::newRow("send, a TAB") << Setup::None << QStringList{"send", "\tF?"} << 64
                                 << QStringList{"no control character"} << QStringList();
    QTest::newRow("log option with read") << Setup::None << QStringList{"read", "--count", "2"}
                                          << 64 << QStringList{"--count is for log"}
                                          << QStringList();
    QTest::newRow("count and duration")
        << Setup::None << QStringList{"log", "--count", "2", "--duration", "5"} << 64
        << QStringList{"--count and --duration do not go together"} << QStringList();
    QTest::newRow("negative interval") << Setup::None << QStringList{"log", "--interval", "-1"}
                                       << 64 << QStringList{"--interval takes seconds"}
                                       << QStringList();
    QTest::newRow("decimal comma") << Setup::None << QStringList{"log", "--max", "1,5"} << 64
                                   << QStringList{"--max takes a number"} << QStringList();
    QTest::newRow("JSON and CSV on standard output")
        << Setup::None << QStringList{"log", "--json", "--csv", "-"} << 64
        << QStringList{"would both write standard output"} << QStringList();
}

void TestCli::failures() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, sent);
    arguments.replaceInStrings(QStringLiteral("<folder>"), m_folder.path());
    RS232 holder;
    const QByteArray foreign = "name;value\nthreshold;3\n";
    const QString foreignPath = m_folder.filePath(QStringLiteral("notes.txt"));
    switch (setup) {
    case Setup::None:
        break;
    case Setup::HeldPort:
        QCOMPARE(holder.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
        break;
    case Setup::WrongIdentity:
        m_simulator->SetIdentity(QStringLiteral("KV5271"));
        break;
    case Setup::Silent:
        m_simulator->SetReplying(false);
        break;
    case Setup::SilentAfterIdentity:
        m_simulator->QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
        break;
    case Setup::ForeignFile: {
        QFile file(foreignPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(foreign) == foreign.size());
        break;
    }
    }

    const ProcessRun run = Cli(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    for (const QString &error : std::as_const(errors))
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QCOMPARE(ReceivedLines(), sent);
    QCOMPARE(holder.ComHandle >= 0, setup == Setup::HeldPort);
    if (setup == Setup::ForeignFile) {
        QFile file(foreignPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), foreign);
    }
}

void TestCli::replies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("value"); // as JSON writes it; the CSV's is empty for null
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("readable"); // read's line

    const QString none = QStringLiteral("not a reading");
    const QString empty;
    const QStringList replies = {"garbage", "1.2.3 V", "1,5 V",       "nan V", "5V",
                                 "",        "12 V ",   "KV5270 ID#6", "ERR 02"};
    for (const QString &reply : replies) {
        QTest::addRow("not a reading: \"%s\"", qPrintable(reply))
            << reply << "null" << empty << none
            << QLatin1Char('"') + reply + QStringLiteral("\" (not a reading)");
    }
    // The number that the text shows, not the product an ulp beside it.
    QTest::newRow("kilohms") << "1.005KOhm" << "1005" << "Ohm" << empty << "1005 Ohm";
    QTest::newRow("megohms") << "8.2 MOhm" << "8200000" << "Ohm" << empty << "8200000 Ohm";
    QTest::newRow("kilohms, another") << "2.01 KOhm" << "2010" << "Ohm" << empty << "2010 Ohm";
    QTest::newRow("microamperes") << "-12.5 uA" << "-0.0125" << "mA" << empty << "-0.0125 mA";
    QTest::newRow("overload") << " O.L" << "null" << empty << empty << "O.L (overload)";
}

void TestCli::replies() {
    QFETCH(QString, reply);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, mark);
    QFETCH(QString, readable);
    const bool noReading = mark == QLatin1String("not a reading");
    // Numbers for scripts do not follow the user's locale.
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("LC_NUMERIC"), QStringLiteral("de_DE.UTF-8"));
    const auto cli = [&](const QStringList &arguments) {
        m_simulator->QueueReadings({reply});
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, environment);
    };

    const ProcessRun json = cli({"read", "--json"});
    QVERIFY2(json.finished, qPrintable(json.err));
    QCOMPARE(json.exitCode, noReading ? 6 : 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(object.value("reading").toString(), reply);
    QCOMPARE(object.value("unit").toString(), unit);
    QVERIFY2(json.out.contains(QStringLiteral("\"value\":") + value + QLatin1Char('}')),
             qPrintable(json.out));
    if (noReading && !reply.startsWith(QLatin1String("ERR")))
        QVERIFY2(json.err.contains(QStringLiteral("The instrument's reply is not a reading: ") +
                                   reply + QLatin1Char('\n')),
                 qPrintable(json.err));

    const ProcessRun plain = cli({"read"});
    QCOMPARE(plain.exitCode, noReading ? 6 : 0);
    QCOMPARE(plain.out, readable + QLatin1Char('\n'));

    // The log writes the row and goes on: no number, the reply kept, the mark that says why.
    const ProcessRun log = cli({"log", "--count", "1", "--max", "-1e9", "--csv", LogPath()});
    QVERIFY2(log.finished, qPrintable(log.err));
    QCOMPARE(log.exitCode, 0);
    QVERIFY2(log.out.contains(QStringLiteral("  ") + readable), qPrintable(log.out));
    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), 2);
    const std::optional<QStringList> fields = ParseCsvRecord(rows.at(1));
    QVERIFY(fields);
    const QString csvValue = value == QLatin1String("null") ? QString() : value;
    QCOMPARE(fields->mid(2),
             (QStringList{"1", csvValue, unit, reply, noReading || reply == " O.L" ? mark : "+"}));

    QCOMPARE(ReceivedLines(), (QStringList{"I?", "S?", "I?", "S?", "I?", "S?"}));
}

void TestCli::logKeepsItsPace_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("json");
    QTest::newRow("0.2 s, CSV and readable lines") << "0.2" << 5 << false;
    QTest::newRow("back to back, CSV and JSON") << "0" << 20 << true;
}

void TestCli::logKeepsItsPace() {
    QFETCH(QString, interval);
    QFETCH(int, count);
    QFETCH(bool, json);
    QStringList arguments = {"log", "--interval", interval, "--count", QString::number(count),
                             "--csv", LogPath()};
    if (json)
        arguments << QStringLiteral("--json");
    const ProcessRun run = Cli(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());

    // Every reading asked for, none before its slot: reading k comes k intervals after the
    // first, however long each took (give or take the terminal's own delays).
    QStringList sent = {"I?"};
    for (int k = 0; k < count; ++k)
        sent << QStringLiteral("S?");
    QCOMPARE(ReceivedLines(), sent);
    const QList<ReceivedCommand> commands = m_simulator->Commands();
    const auto first = commands.at(1).time;
    const auto step = std::chrono::duration<double>(interval.toDouble());
    for (int k = 1; k < count; ++k) {
        const auto late = commands.at(k + 1).time - (first + k * step);
        QVERIFY2(late > -std::chrono::milliseconds(50),
                 qPrintable(QStringLiteral("reading %1 came %2 ms early")
                                .arg(k)
                                .arg(-std::chrono::duration<double, std::milli>(late).count())));
    }

    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), count + 1);
    QCOMPARE(rows.first(), Header);
    const QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), count);
    for (int k = 1; k <= count; ++k) {
        const QStringList fields = rows.at(k).split(QLatin1Char(','));
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.at(2), QString::number(k));
        QCOMPARE(fields.at(4), QStringLiteral("V"));
        QVERIFY(fields.at(5).endsWith(QLatin1String(" V"))); // the reading as the instrument sent it
        const QString line = out.at(k - 1);
        if (json) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            QCOMPARE(object.value("seq").toInt(), k);
            QCOMPARE(object.value("value").toDouble(), fields.at(3).toDouble());
            QCOMPARE(object.value("time").toString(), fields.at(0));
            QCOMPARE(object.value("mark").toString(), QString());
        } else {
            QCOMPARE(line, QStringLiteral("%1  %2  %3 V").arg(k).arg(fields.at(0), fields.at(3)));
        }
    }
}

void TestCli::logMarksAsTheWindowsThresholds() {
    m_simulator->QueueReadings({"5 V", "15 V", "-15 V", "10 V", "-10 V", " O.L"});
    const ProcessRun run = Cli({"log", "--interval", "0", "--count", "6", "--max", "10", "--min",
                                "-10", "--csv", "-"});
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QStringList marks;
    const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.first(), Header);
    for (const QString &row : rows.mid(1))
        marks << row.section(QLatin1Char(','), 6);
    QCOMPARE(marks, (QStringList{"", "+", "-", "+", "-", ""}));
}

void TestCli::logResumesAnExistingLog() {
    for (const int count : {2, 3}) {
        const ProcessRun run = Cli({"log", "--interval", "0", "--count", QString::number(count),
                                    "--csv", LogPath()});
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
    }
    // One header; the numbering goes on.
    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.count(Header), 1);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(rows.at(k).section(QLatin1Char(','), 2, 2), QString::number(k));

    // A line cut short by a power cut is ended; the next row starts a line of its own.
    QFile file(LogPath());
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("2026-01-01T00:00:00.000+00:00,7.0") > 0);
    file.close();
    const ProcessRun run = Cli({"log", "--interval", "0", "--count", "1", "--csv", LogPath()});
    QCOMPARE(run.exitCode, 0);
    const QStringList resumed = FileLines(LogPath());
    QCOMPARE(resumed.size(), 8);
    QCOMPARE(resumed.at(6), QStringLiteral("2026-01-01T00:00:00.000+00:00,7.0"));
    QCOMPARE(resumed.at(7).section(QLatin1Char(','), 2, 2), QStringLiteral("6"));
}

void TestCli::terminationMidLogLeavesACompleteFile() {
    // Readings that take a while, so that the request comes while one is under way.
    m_simulator->SetReplyDelayMs(150);
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(AMPELIO_CLI), {"log", "--interval", "0", "--csv", LogPath()});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->Commands().size() >= 4, 30000);
    ::kill(pid_t(cli.processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);

    // Every reading asked for is in the file, whole, and on its line end.
    QFile file(LogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.endsWith("\r\n"));
    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), m_simulator->Commands().size()); // the header, and I? sent no row
    for (const QString &row : rows.mid(1))
        QCOMPARE(row.split(QLatin1Char(',')).size(), 7);
}

void TestCli::removedLogFolderEndsTheLog() {
    // Rows written on into a file whose folder is gone would all be lost.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(AMPELIO_CLI), {"log", "--interval", "0.1", "--csv", path});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->Commands().size() >= 3, 30000);
    QVERIFY(folder.remove());
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitCode(), 5);
    QVERIFY(cli.readAllStandardError().contains("the file was removed"));
}

void TestCli::lostLinkEndsTheLog() {
    // Two readings, then the adapter goes halfway through the third reply.
    m_simulator->SetHangupAfter(3);
    const ProcessRun run = Cli({"log", "--interval", "0", "--csv", LogPath()});
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("the connection to the instrument was lost")),
             qPrintable(run.err));
    QCOMPARE(FileLines(LogPath()).size(), 3);
}

void TestCli::keepGoingWaitsForTheAdapter() {
    m_simulator.reset();
    const QString link = m_folder.filePath(QStringLiteral("ttyUSB-test"));
    auto first = std::make_unique<Kv5270Simulator>();
    first->SetPacing(false);
    first->SetHangupAfter(3);
    QVERIFY2(first->Start(link), qPrintable(first->ErrorString()));
    m_simulator = std::make_unique<Kv5270Simulator>(); // only for the environment's Com1
    QVERIFY(m_simulator->Start());

    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(AMPELIO_CLI), {"--port", link, "log", "--interval", "0", "--count",
                                            "4", "--keep-going", "--csv", LogPath()});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(first->HasHungUp(), 30000);
    first.reset(); // its link goes with it
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += cli.readAllStandardError()).contains("waiting for the "
                                                                            "instrument"),
                             30000);
    Kv5270Simulator second;
    second.SetPacing(false);
    QVERIFY2(second.Start(link), qPrintable(second.ErrorString()));
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 60000);
    QCOMPARE(cli.exitCode(), 0);

    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), 6);
    QStringList values;
    for (int k = 1; k < rows.size(); ++k) {
        QCOMPARE(rows.at(k).section(QLatin1Char(','), 2, 2), QString::number(k));
        values << rows.at(k).section(QLatin1Char(','), 3, 3);
    }
    QCOMPARE(values.at(2), QString());
    QCOMPARE(rows.at(3).section(QLatin1Char(','), 6),
             QStringLiteral("the connection to the instrument was lost"));
    QCOMPARE(values.count(QString()), 1);
    QCOMPARE(second.Commands().size(), 3); // "I?" again, then the two readings still to take
}

void TestCli::helpAndVersionNeedNoDisplayNorBus() {
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const ProcessRun help = RunToEnd(QStringLiteral(AMPELIO_CLI), {"--help"}, bare);
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("Exit codes: 0 done;")));
    QVERIFY(help.out.contains(QStringLiteral("6 the instrument's reply could not be used")));
    QCOMPARE(help.err, QString());
    const ProcessRun version = RunToEnd(QStringLiteral(AMPELIO_CLI), {"--version"}, bare);
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringLiteral("ampelio-cli " AMPELIO_VERSION "\n"));
}

void TestCli::everyExitCodeIsDocumented() {
    // The codes that --help lists, each with the words that follow it.
    const ProcessRun help = Cli({"--help"});
    const QString codesText = help.out.mid(help.out.indexOf(QStringLiteral("Exit codes:")))
                                  .section(QStringLiteral("\n\n"), 0, 0)
                                  .simplified();
    QMap<int, QString> codes;
    const QRegularExpression code(QStringLiteral("(?:: |; )(\\d+) ([a-z' ]+)"));
    for (const QRegularExpressionMatch &match : code.globalMatch(codesText))
        codes.insert(match.captured(1).toInt(), match.captured(2).trimmed());
    QCOMPARE(codes.keys(), (QList<int>{0, 2, 3, 4, 5, 6, 64}));

    QFile page(QStringLiteral(SOURCE_DIR "/resources/man/ampelio-cli.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString status = QString::fromUtf8(page.readAll()).section(QStringLiteral(".SH EXIT"), 1);
    QFile guide(QStringLiteral(SOURCE_DIR "/resources/Ampelio.htm"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    const QString guideText = QString::fromUtf8(guide.readAll()).simplified();
    const QString guideCodes = guideText.mid(guideText.indexOf(QStringLiteral("Exit codes:")));
    for (auto at = codes.cbegin(); at != codes.cend(); ++at) {
        const QString number = QString::number(at.key());
        QVERIFY2(status.contains(QStringLiteral("\n.B ") + number + QLatin1Char('\n')),
                 qPrintable(number));
        // The guide's words start as those of --help do.
        const QString words = at.value().section(QLatin1Char(' '), 0, 2);
        QVERIFY2(guideCodes.contains(number + QLatin1Char(' ') + words), qPrintable(words));
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
