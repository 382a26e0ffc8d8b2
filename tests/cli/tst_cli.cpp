// The command line as a user runs it, against the simulated instrument on a pseudo-terminal:
// its outputs, its exit codes and messages, the log's pace (also after a stall), its CSV file
// (appended, resumed where it left off, one writer at a time, complete after a termination
// request), a named pipe as its output, and a link lost under it.
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "ShortReplyTimeout.h"
#include "common/NumberText.h"
#include "link/RS232.h"
#include "link/Reading.h"
#include "record/CsvText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The identity the simulator answers "I?" with; the identify row expects it on standard output,
// and the silent-after-detection setup replays it as a raw reply.
const QString Identity = QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0");
// Appended to the identity in the raw reply queued for the silent-after-detection setup; the empty
// raw reply queued after it leaves the following "S?" unanswered.
const QByteArray Dc1 = QByteArrayLiteral("\x11");
// Today's header has eight columns, and every row a fresh log writes is checked to have eight
// fields; a resumed log keeps whatever columns its own header has.
const QString Header = QStringLiteral("time,seconds,line,value,unit,reading,mark,list");
// The columns of logs made before: the number in `line`, no list text.
const QString EarlyHeader = QStringLiteral("time,seconds,line,value,unit,reading,mark");

// What a test sets up besides the running simulator.
enum class Setup { None, HeldPort, WrongIdentity, Silent, SilentAfterIdentity, ForeignFile };

// Replaces each ISO timestamp with milliseconds and a UTC offset by "<time>", so that output
// holding the moment of the reading can be compared whole against fixed text.
QString WithoutTimes(QString text) {
    // Static, so the pattern is compiled once for every call.
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d"));
    // Works on the by-value copy and returns it; the caller's text is left as it was.
    return text.replace(time, QStringLiteral("<time>"));
}

} // namespace

// Every test runs the built program as a separate process against a fresh simulator that init
// starts, and then judges it by its output, exit code, the file it wrote and the exact commands
// the simulator received.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Dropping the simulator here, with init making a new one, means no queued readings, recorded
    // commands or setting carries over from one test to the next.
    void cleanup() { m_simulator.reset(); }

    // Each *_data slot fills the table that the slot of the same name then runs once per row.
    void exchanges_data();
    void exchanges();
    void failures_data();
    void failures();
    void replies_data();
    void replies();
    void logKeepsItsPace_data();
    void logKeepsItsPace();
    void logMarksAsTheWindowsThresholds_data();
    void logMarksAsTheWindowsThresholds();
    void logResumesAnExistingLog();
    void terminationMidLogLeavesACompleteFile();
    void removedOrReplacedLogEndsTheLog_data();
    void removedOrReplacedLogEndsTheLog();
    void lostLinkEndsTheLog();
    void keepGoingWaitsForTheAdapter();
    void stallSkipsTheMissedSlots();
    void resumeGoesOnWhereTheFileLeftOff_data();
    void resumeGoesOnWhereTheFileLeftOff();
    void secondWriterIsRefused();
    void pipeNeverHoldsTheLog_data();
    void pipeNeverHoldsTheLog();
    void pipeTakesTheRowsWhenItsReaderComes();
    void stalledReaderEndsTheLogPastItsBacklog();
    void helpAndVersionNeedNoDisplayNorBus();
    void everyExitCodeIsDocumented();

private:
    // Runs the program to its end with the test environment; the program's path comes from the
    // build as AMPELIO_CLI.
    ProcessRun Cli(const QStringList &arguments) {
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    }
    // Starts from the system environment so that the program still finds its libraries, and points
    // the default port at the simulator so that a run with no --port reaches it.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With this set, "Com1", the default port, resolves to the simulator's pseudo-terminal;
        // the failure rows that expect a message about Com1 rely on it.
        environment.insert(QStringLiteral("AMPELIO_COM1"), m_simulator->TerminalPath());
        // No assignments of the user's, and nothing of the real home touched.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
        // Returned by value, so a test can add variables (a reply timeout, a locale) without
        // affecting other runs.
        return environment;
    }
    // The simulator's record of what it received, in arrival order, as text; tests compare it
    // whole, so an extra or missing query fails them.
    QStringList ReceivedLines() const {
        QStringList lines;
        for (const ReceivedCommand &command : m_simulator->Commands())
            lines << QString::fromLatin1(command.line);
        return lines;
    }
    // Reads the file as CRLF-separated lines; a file that is missing or cannot be opened gives an
    // empty list. For example, "a\r\nb\r\n" splits into "a", "b" and "", and the empty piece is
    // dropped, giving two lines; a torn "a\r\nb" keeps "b" as its last line.
    static QStringList FileLines(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Only CRLF separates lines here, so a lone CR or LF stays inside a line.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // A complete file ends with a line end: nothing after the last one.
        if (lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The folder lives as long as the test object, so this path is shared by every test; init
    // removes what an earlier test left there.
    QString LogPath() const { return m_folder.filePath(QStringLiteral("log.csv")); }
    // mkfifo fails when the name already exists, which is another reason init removes it before
    // each test.
    QString PipePath() const { return m_folder.filePath(QStringLiteral("rows.pipe")); }
    // Starts the log without waiting for it to end, for tests that must act on the file, the pipe
    // or the process while it runs.
    void StartLog(QProcess &cli, const QStringList &arguments) {
        cli.setProcessEnvironment(Environment());
        cli.start(QStringLiteral(AMPELIO_CLI), QStringList{"log"} + arguments);
        QVERIFY(cli.waitForStarted());
    }
    // Each "S?" asks for one reading, so this counts the readings the program has requested so
    // far; the detection query "I?" is left out.
    int ReadingsAsked() const { return int(ReceivedLines().count(QStringLiteral("S?"))); }

    // One folder for the whole run; each test writes into it only under the fixed names that init
    // clears.
    QTemporaryDir m_folder;
    // A pointer so that a test can drop the simulator and start another in its place, as
    // keepGoingWaitsForTheAdapter does.
    std::unique_ptr<Kv5270Simulator> m_simulator;
};

// A test that leaves files behind must not affect the next one: a leftover log would be resumed
// rather than started, and a leftover pipe would make mkfifo fail.
void TestCli::init() {
    QVERIFY(m_folder.isValid());
    QFile::remove(LogPath());
    QFile::remove(PipePath());
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    // The simulator's own error text goes into the failure message if its terminal cannot be set
    // up.
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
}

// Each row runs one command with no error expected: it checks the exact standard output and the
// exact commands sent.
void TestCli::exchanges_data() {
    QTest::addColumn<QStringList>("arguments"); // "<port>" stands for the simulator's terminal
    QTest::addColumn<QStringList>("readings");  // the next readings the instrument gives
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("sent");

    // Detection comes before any reading: the program asks for the identity, then for one reading.
    const QStringList measured = {"I?", "S?"};
    // No --port: the program falls back to Com1, which the environment maps to the simulator. The
    // reading is printed in the base unit, so 12.34 mV becomes 0.01234 V.
    QTest::newRow("read, Com1 by default")
        << QStringList{"read"} << QStringList{"12.34 mV"} << "0.01234 V\n"
        << measured;
    // A path given with --port; the prefix is scaled out too, so 4.7 KOhm prints as 4700 Ohm.
    QTest::newRow("read, a path") << QStringList{"--port", "<port>", "read"}
                                  << QStringList{"4.7 KOhm"} << "4700 Ohm\n"
                                  << measured;
    // The instrument's overload text, with its leading space, prints as a word rather than a
    // number.
    QTest::newRow("read, overload")
        << QStringList{"read"} << QStringList{" O.L"} << "O.L (overload)\n"
        << measured;
    // The JSON line keeps the reply as the instrument sent it next to the scaled value;
    // WithoutTimes masks the time so that the line can be compared exactly.
    QTest::newRow("read, JSON")
        << QStringList{"read", "--json"} << QStringList{"12.34 mV"}
        << "{\"overload\":false,\"reading\":\"12.34 mV\",\"time\":\"<time>\",\"unit\":\"V\","
           "\"value\":0.01234}\n"
        << measured;
    // --json may come before the command. An overload gives a null value and an empty unit, and
    // the reply keeps its leading space.
    QTest::newRow("read, JSON, overload")
        << QStringList{"--json", "read"} << QStringList{" O.L"}
        << "{\"overload\":true,\"reading\":\" O.L\",\"time\":\"<time>\",\"unit\":\"\","
           "\"value\":null}\n"
        << measured;
    // identify asks nothing beyond detection, and prints the identity.
    QTest::newRow("identify") << QStringList{"identify"} << QStringList() << Identity + "\n"
                              << QStringList{"I?"};
    // send passes its command on after detection and prints the instrument's reply.
    QTest::newRow("send") << QStringList{"send", "F?"} << QStringList() << "VOLT\n"
                          << QStringList{"I?", "F?"};
    // state queries function, mode, beep, range and display in that order and prints each number
    // with its name, padded into columns.
    QTest::newRow("state") << QStringList{"state"} << QStringList()
                           << "function  1 VOLT\nmode      1 DC\nbeep      5 BN(BEEP-OFF)\n"
                              "range    12 autoranging, range 2\ndisplay   4 NORMAL\n"
                           << QStringList{"I?", "F?", "M?", "R?", "D?"};
    // The same five queries; the JSON form gives the names next to the numbers, with no name for
    // the range.
    QTest::newRow("state, JSON")
        << QStringList{"state", "--json"} << QStringList()
        << "{\"beep\":5,\"beep_name\":\"BN(BEEP-OFF)\",\"display\":4,\"function\":1,"
           "\"function_name\":\"VOLT\",\"mode\":1,\"mode_name\":\"DC\",\"range\":12}\n"
        << QStringList{"I?", "F?", "M?", "R?", "D?"};
}

// Queues the row's readings before the run, since the simulator answers each "S?" with the next
// queued reading.
void TestCli::exchanges() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, readings);
    QFETCH(QString, out);
    QFETCH(QStringList, sent);
    m_simulator->QueueReadings(readings);
    // The port's path is only known once the simulator has started, so the placeholder is filled
    // in here.
    arguments.replaceInStrings(QStringLiteral("<port>"), m_simulator->TerminalPath());

    const ProcessRun run = Cli(arguments);
    // On failure the process's standard error is shown.
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(WithoutTimes(run.out), out);
    // A successful run writes nothing to standard error.
    QCOMPARE(run.err, QString());
    // The exact exchange, in order: no retries, no extra queries.
    QCOMPARE(ReceivedLines(), sent);
}

// Exit codes as the rows use them: 2 the port cannot be opened, 3 no instrument answers detection,
// 4 the instrument stops answering after detection, 5 an output cannot be written, 6 the reply
// cannot be used, 64 wrong usage.
void TestCli::failures_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("arguments"); // "<folder>": a folder of the test's
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("errors"); // parts of standard error
    QTest::addColumn<QStringList>("sent");

    // The device is missing, so nothing is sent.
    QTest::newRow("no such device")
        << Setup::None << QStringList{"--port", "/dev/no-such-port", "read"} << 2
        << QStringList{"cannot open /dev/no-such-port: there is no such device"} << QStringList();
    QTest::newRow("a folder") << Setup::None << QStringList{"--port", "<folder>", "state"} << 2
                              << QStringList{"it is a folder, not a serial device"}
                              << QStringList();
    // The test process itself holds the port, so the message names tst_cli and its pid.
    QTest::newRow("held by another program")
        << Setup::HeldPort << QStringList{"read"} << 2 << QStringList{"in use by tst_cli (pid "}
        << QStringList();
    // Another model answers detection; the message gives both the detection failure and the port
    // it tried. Only "I?" is sent.
    QTest::newRow("another instrument")
        << Setup::WrongIdentity << QStringList{"read"} << 3
        << QStringList{"Detection KV5270: Can't find the instrument", "no KV5270 answered on Com1"}
        << QStringList{"I?"};
    // No reply at all; failures() shortens the reply timeout for this setup.
    QTest::newRow("instrument off")
        << Setup::Silent << QStringList{"identify"} << 3
        << QStringList{"Communications: Response time-out occurs"} << QStringList{"I?"};
    // Detection succeeds and the reading then gets no answer: exit 4, not 3. The message names 5 s
    // even though the environment shortens the wait.
    QTest::newRow("silent after detection")
        << Setup::SilentAfterIdentity << QStringList{"read"} << 4
        << QStringList{"the instrument did not answer within 5 s"} << QStringList{"I?", "S?"};
    // The log treats silence after detection the same way as read does.
    QTest::newRow("log, silent after detection")
        << Setup::SilentAfterIdentity << QStringList{"log", "--interval", "0"} << 4
        << QStringList{"the instrument did not answer within 5 s"} << QStringList{"I?", "S?"};
    // Writes to /dev/full fail with ENOSPC. Nothing is sent, so the output is tried before the
    // instrument is contacted.
    QTest::newRow("disk full") << Setup::None
                               << QStringList{"log", "--count", "1", "--csv", "/dev/full"} << 5
                               << QStringList{"cannot write /dev/full: No space left on device"}
                               << QStringList();
    // A folder given as the CSV path is a usage error.
    QTest::newRow("log into a folder") << Setup::None << QStringList{"log", "--csv", "<folder>"}
                                       << 64 << QStringList{"is a folder"} << QStringList();
    // An existing file that is not a log of this format is refused, and failures() checks that it
    // is left byte for byte.
    QTest::newRow("log into another kind of file")
        << Setup::ForeignFile << QStringList{"log", "--csv", "<folder>/notes.txt"} << 64
        << QStringList{"is not a log of this format; it is left as it is"} << QStringList();
    QTest::newRow("no command") << Setup::None << QStringList() << 64
                                << QStringList{"a command is needed"} << QStringList();
    QTest::newRow("unknown command") << Setup::None << QStringList{"measure"} << 64
                                     << QStringList{"unknown command \"measure\""} << QStringList();
    // One character past the limit of 29.
    QTest::newRow("send, 30 characters")
        << Setup::None << QStringList{"send", QString(30, 'A')} << 64
        << QStringList{"at most 29 characters"} << QStringList();
    // Two characters, but one lies outside the code page; the program reports it with the same
    // message as a command that is too long.
    QTest::newRow("send, outside the code page")
        << Setup::None << QStringList{"send", QStringLiteral("S\u2126")} << 64
        << QStringList{"at most 29 characters"} << QStringList();
    // Lower case and a trailing space are passed on as given, and the instrument's ERR reply gives
    // exit 6.
    QTest::newRow("send, an error reply") << Setup::None << QStringList{"send", "d? "} << 6
                                          << QStringList{"the instrument answered with an "
                                                         "error: ERR"}
                                          << QStringList{"I?", "d? "};
    // Any control character is refused before the port is opened, so a CR cannot smuggle in a
    // second command.
    QTest::newRow("send, a CR before a second command")
        << Setup::None << QStringList{"send", "F?\rBY"} << 64
        << QStringList{"a command holds no control character"} << QStringList();
    QTest::newRow("send, a line feed") << Setup::None << QStringList{"send", "F?\n"} << 64
                                       << QStringList{"no control character"} << QStringList();
    QTest::newRow("send, a DC1") << Setup::None << QStringList{"send", "F?\x11"} << 64
                                 << QStringList{"no control character"} << QStringList();
    QTest::newRow("send, a TAB") << Setup::None << QStringList{"send", "\tF?"} << 64
                                 << QStringList{"no control character"} << QStringList();
    // Options are tied to the command they belong to.
    QTest::newRow("log option with read")
        << Setup::None << QStringList{"read", "--count", "2"} << 64
        << QStringList{"--count is for log"} << QStringList();
    QTest::newRow("count and duration")
        << Setup::None << QStringList{"log", "--count", "2", "--duration", "5"} << 64
        << QStringList{"--count and --duration do not go together"} << QStringList();
    // The message names the option, the rule and the value given.
    QTest::newRow("negative interval")
        << Setup::None << QStringList{"log", "--interval", "-1"} << 64
        << QStringList{"--interval takes a duration, 0 or more: \"-1\" is negative"}
        << QStringList();
    QTest::newRow("trace, nothing opened")
        << Setup::None << QStringList{"ports", "--trace"} << 64
        << QStringList{"--trace is for commands that open the port"} << QStringList();
    // Option numbers are not read with a decimal comma.
    QTest::newRow("decimal comma") << Setup::None << QStringList{"log", "--max", "1,5"} << 64
                                   << QStringList{"--max takes a number"} << QStringList();
    // Both outputs would go to standard output, so the pair is refused.
    QTest::newRow("JSON and CSV on standard output")
        << Setup::None << QStringList{"log", "--json", "--csv", "-"} << 64
        << QStringList{"would both write standard output"} << QStringList();
    // serve takes log outputs only when it has a pace (--interval).
    QTest::newRow("serve, a log option without a pace")
        << Setup::None << QStringList{"serve", "--csv", "<folder>/served.csv"} << 64
        << QStringList{"--csv is for serve with --interval"} << QStringList();
    QTest::newRow("serve, a broker without a pace")
        << Setup::None << QStringList{"serve", "--mqtt", "mqtt://localhost/bench"} << 64
        << QStringList{"--mqtt is for serve with --interval"} << QStringList();
    QTest::newRow("serve, CSV on standard output")
        << Setup::None << QStringList{"serve", "--interval", "1", "--csv", "-"} << 64
        << QStringList{"serve writes its bus name on standard output"} << QStringList();
    QTest::newRow("serve, keep going without a pace")
        << Setup::None << QStringList{"serve", "--keep-going"} << 64
        << QStringList{"--keep-going is for serve with --interval"} << QStringList();
}

// Each setup prepares the simulator or the folder before the same run and checks.
void TestCli::failures() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, sent);
    // "<folder>" in an argument becomes the test's own folder, so a row can name a path inside it.
    arguments.replaceInStrings(QStringLiteral("<folder>"), m_folder.path());
    // Declared outside the switch so that the port stays held for the whole run, and its handle
    // can be checked afterwards.
    RS232 holder;
    const QByteArray foreign = "name;value\nthreshold;3\n";
    const QString foreignPath = m_folder.filePath(QStringLiteral("notes.txt"));
    switch (setup) {
    case Setup::None:
        break;
    case Setup::HeldPort:
        // OpenComPort's 0 is taken as success; the test then holds the terminal the program is
        // about to open.
        QCOMPARE(holder.OpenComPort(m_simulator->TerminalPath() + QLatin1Char(':')), qint16(0));
        break;
    case Setup::WrongIdentity:
        m_simulator->SetIdentity(QStringLiteral("KV5271"));
        break;
    case Setup::Silent:
        m_simulator->SetReplying(false);
        break;
    case Setup::SilentAfterIdentity:
        // A raw reply is sent exactly as queued: the identity answers "I?", and the empty one that
        // follows leaves "S?" unanswered.
        m_simulator->QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
        break;
    // The file has a name, a value and a number, but not this log's header; failures() checks
    // afterwards that it is unchanged.
    case Setup::ForeignFile: {
        QFile file(foreignPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(foreign) == foreign.size());
        break;
    }
    }

    QProcessEnvironment environment = Environment();
    // Only the silent setups wait for a reply timeout, so only they are given the short one.
    if (setup == Setup::Silent || setup == Setup::SilentAfterIdentity)
        environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                           QString::number(ShortReplyTimeoutMs));
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, environment);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    // Each expected text need only appear somewhere in standard error.
    for (const QString &error : std::as_const(errors))
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QCOMPARE(ReceivedLines(), sent);
    // The handle is valid after the run only when this test opened the port; the other setups
    // never open it.
    QCOMPARE(holder.ComHandle >= 0, setup == Setup::HeldPort);
    if (setup == Setup::ForeignFile) {
        QFile file(foreignPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), foreign);
    }
}

// Each reply is put through read --json, read and a one-row log, so the three outputs are shown to
// agree on the same reply.
void TestCli::replies_data() {
    QTest::addColumn<QString>("reply");
    // The CSV leaves the value field empty where JSON writes null; replies() maps one to the
    // other.
    QTest::addColumn<QString>("value"); // as JSON writes it; the CSV's is empty for null
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("readable"); // read's line
    // What the window's list shows under a German locale, marked against a maximum of -1e9;
    // empty: the window's own value text of a reply that is no reading, marked as it marks it.
    QTest::addColumn<QString>("listed");

    // The mark the log writes for a reply that is no reading.
    const QString none = QStringLiteral("not a reading");
    const QString empty;
    // Near misses that must not be read as numbers: a decimal comma, two points, no space before
    // the unit, a trailing space, an empty reply, and the instrument's acknowledgement and error
    // texts.
    const QStringList replies = {"garbage", "1.2.3 V", "1,5 V", "nan V", "5V",
                                 "",        "12 V ",   "ACK",   "ERR 02"};
    // For these rows the list text is left empty, so that replies() computes what the window
    // itself shows for them.
    for (const QString &reply : replies) {
        QTest::addRow("not a reading: \"%s\"", qPrintable(reply))
            << reply << "null" << empty << none
            << QLatin1Char('"') + reply + QStringLiteral("\" (not a reading)") << QString();
    }
    // The number that the text shows, not the product an ulp beside it.
    QTest::newRow("kilohms") << "1.005KOhm"
                             << "1005"
                             << "Ohm" << empty << "1005 Ohm"
                             << "1005\t0 +";
    QTest::newRow("megohms") << "8.2 MOhm"
                             << "8200000"
                             << "Ohm" << empty << "8200000 Ohm"
                             << "8200000\t0 +";
    QTest::newRow("kilohms, another") << "2.01 KOhm"
                                      << "2010"
                                      << "Ohm" << empty << "2010 Ohm"
                                      << "2010\t0 +";
    // Microamperes are scaled to mA rather than A. The list text follows the German locale and
    // shows "-0,0125", while JSON and the CSV keep the point.
    QTest::newRow("microamperes") << "-12.5 uA"
                                  << "-0.0125"
                                  << "mA" << empty << "-0.0125 mA"
                                  << "-0,0125\t0 +";
    // Overload: no value, no unit and no mark, and the list shows the reply as sent, without "+".
    QTest::newRow("overload") << " O.L"
                              << "null" << empty << empty << "O.L (overload)"
                              << " O.L\t0";
}

// Each of the three runs gets the same reply queued; three runs mean three detections.
void TestCli::replies() {
    QFETCH(QString, reply);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, mark);
    QFETCH(QString, readable);
    QFETCH(QString, listed);
    // Whether the row is one of the non-readings, told apart by its mark.
    const bool noReading = mark == QLatin1String("not a reading");
    // Builds the expected list text with the window's own interpreter under a German default
    // locale, then marks it as the log will: "+" when the text parses as a number at or above
    // -1e9, the --max the log below is given; otherwise no mark.
    if (listed.isEmpty()) {
        // Keeps the default locale, so it can be restored and later tests are unaffected.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        listed = ReadingInterpreter().ReadingValueText(reply);
        if (TextToDouble(listed) && *TextToDouble(listed) >= -1e9)
            listed += QStringLiteral("\t0 +");
        else
            listed += QStringLiteral("\t0");
        QLocale::setDefault(before);
    }
    // Numbers for scripts do not follow the user's locale.
    QProcessEnvironment environment = Environment();
    // The program runs under a German numeric locale, and JSON and the CSV must still write
    // "-0.0125".
    environment.insert(QStringLiteral("LC_NUMERIC"), QStringLiteral("de_DE.UTF-8"));
    // Queues the reply again before each run, since each run asks for one reading and uses it up.
    const auto cli = [&](const QStringList &arguments) {
        m_simulator->QueueReadings({reply});
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, environment);
    };

    const ProcessRun json = cli({"read", "--json"});
    QVERIFY2(json.finished, qPrintable(json.err));
    // A reply that is no reading makes read fail with 6, even when it was parsed as JSON.
    QCOMPARE(json.exitCode, noReading ? 6 : 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(object.value("reading").toString(), reply);
    QCOMPARE(object.value("unit").toString(), unit);
    // Checked as raw text, not through QJsonValue, so that 1005 must appear exactly as 1005 and
    // the value must be the object's last key.
    QVERIFY2(json.out.contains(QStringLiteral("\"value\":") + value + QLatin1Char('}')),
             qPrintable(json.out));
    // Replies starting with ERR are left out of this check of the message.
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
    // The log's readable line has two spaces before the reading.
    QVERIFY2(log.out.contains(QStringLiteral("  ") + readable), qPrintable(log.out));
    const QStringList rows = FileLines(LogPath());
    // The header and the single row.
    QCOMPARE(rows.size(), 2);
    const std::optional<QStringList> fields = ParseCsvRecord(rows.at(1));
    QVERIFY(fields);
    const QString csvValue = value == QLatin1String("null") ? QString() : value;
    // From the line number on: row 1, the value (empty for null), the unit, the reply as sent, the
    // mark and the list text. Non-readings and the overload take the mark column from the table;
    // any other number is marked "+" against -1e9.
    QCOMPARE(fields->mid(2), (QStringList{"1", csvValue, unit, reply,
                                          noReading || reply == " O.L" ? mark : "+", listed}));

    // Three runs, each with its own detection and one reading.
    QCOMPARE(ReceivedLines(), (QStringList{"I?", "S?", "I?", "S?", "I?", "S?"}));
}

// A paced log with readable lines on standard output, and a back-to-back log with JSON lines, both
// also writing the CSV.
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
    QStringList arguments = {"log",   "--interval", interval, "--count", QString::number(count),
                             "--csv", LogPath()};
    if (json)
        arguments << QStringLiteral("--json");
    const ProcessRun run = Cli(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    // The summary alone: slots are missed only when a busy machine held the log up past them.
    const QRegularExpression summary(
        QStringLiteral("^ampelio-cli: %1 readings, 0 failed, \\d+ missed slots?; V: [^\n]*\n$")
            .arg(count));
    QVERIFY2(summary.match(run.err).hasMatch(), qPrintable(run.err));

    // Every reading asked for, none before its slot: reading k comes k intervals after the
    // first, however long each took (give or take the terminal's own delays).
    QStringList sent = {"I?"};
    for (int k = 0; k < count; ++k)
        sent << QStringLiteral("S?");
    QCOMPARE(ReceivedLines(), sent);
    const QList<ReceivedCommand> commands = m_simulator->Commands();
    // The first reading's arrival time; index 0 is "I?".
    const auto first = commands.at(1).time;
    const auto step = std::chrono::duration<double>(interval.toDouble());
    for (int k = 1; k < count; ++k) {
        // Reading k should come at first + k·step. With step 0.2 s and k = 3 that is first + 0.6
        // s: arriving at first + 0.57 s gives -30 ms and passes, arriving at first + 0.54 s gives
        // -60 ms and fails. Lateness is not bounded.
        const auto late = commands.at(k + 1).time - (first + k * step);
        QVERIFY2(late > -std::chrono::milliseconds(50),
                 qPrintable(QStringLiteral("reading %1 came %2 ms early")
                                .arg(k)
                                .arg(-std::chrono::duration<double, std::milli>(late).count())));
    }

    // The header plus one row for each reading.
    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), count + 1);
    QCOMPARE(rows.first(), Header);
    // One line on standard output for each reading, blank lines skipped.
    const QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), count);
    for (int k = 1; k <= count; ++k) {
        // The row is taken to parse; the next line checks that it has all eight columns.
        const QStringList fields = *ParseCsvRecord(rows.at(k));
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields.at(2), QString::number(k));
        QCOMPARE(fields.at(4), QStringLiteral("V"));
        QVERIFY(
            fields.at(5).endsWith(QLatin1String(" V"))); // the reading as the instrument sent it
        const QString line = out.at(k - 1);
        if (json) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            // The JSON line and the CSV row describe the same reading: same number, value and
            // time, and an empty mark since no threshold was given.
            QCOMPARE(object.value("seq").toInt(), k);
            QCOMPARE(object.value("value").toDouble(), fields.at(3).toDouble());
            QCOMPARE(object.value("time").toString(), fields.at(0));
            QCOMPARE(object.value("mark").toString(), QString());
        } else {
            // Readable form: number, time and value, each separated by two spaces, then the unit.
            QCOMPARE(line, QStringLiteral("%1  %2  %3 V").arg(k).arg(fields.at(0), fields.at(3)));
        }
    }
}

// 10 V against --max 10 gets "+" and -10 V against --min -10 gets "-", so a value equal to a
// threshold is marked; an overload gets no mark.
void TestCli::logMarksAsTheWindowsThresholds_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("thresholds");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("at, beyond and between")
        << QStringList{"5 V", "15 V", "-15 V", "10 V", "-10 V", " O.L"}
        << QStringList{"--max", "10", "--min", "-10"} << QStringList{"", "+", "-", "+", "-", ""};
    // Within a float's step of 0.1, on either side: above or below it in double, at it in the
    // single precision the window keeps its thresholds in (tst_acquisition has the same rows).
    QTest::newRow("just below the maximum") << QStringList{"0.0999999999 V", "0.0999 V"}
                                            << QStringList{"--max", "0.1"} << QStringList{"+", ""};
    // The same edge from above: 0.1000000001 rounds to 0.1 in float and is marked "-", while
    // 0.1001 stays above the minimum.
    QTest::newRow("just above the minimum") << QStringList{"0.1000000001 V", "0.1001 V"}
                                            << QStringList{"--min", "0.1"} << QStringList{"-", ""};
}

// The CSV goes to standard output ("-"), so the marks are read from the run's output rather than
// from a file.
void TestCli::logMarksAsTheWindowsThresholds() {
    QFETCH(QStringList, readings);
    QFETCH(QStringList, thresholds);
    QFETCH(QStringList, marks);
    m_simulator->QueueReadings(readings);
    // --count is the number of queued readings, so every queued reading is used and no other.
    const ProcessRun run = Cli(QStringList{"log", "--interval", "0", "--count",
                                           QString::number(readings.size()), "--csv", "-"} +
                               thresholds);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QStringList taken;
    // The CSV separates records with CRLF; the empty piece after the last one is skipped.
    const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.first(), Header);
    for (const QString &row : rows.mid(1))
        taken << ParseCsvRecord(row)->at(6);
    QCOMPARE(taken, marks);
}

void TestCli::logResumesAnExistingLog() {
    // Two runs into the same file, with 2 and then 3 readings.
    for (const int count : {2, 3}) {
        const ProcessRun run =
            Cli({"log", "--interval", "0", "--count", QString::number(count), "--csv", LogPath()});
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
    }
    // One header; the numbering goes on.
    const QStringList rows = FileLines(LogPath());
    // One header and five rows, numbered 1 to 5 across both runs.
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
    // Seven earlier lines, the torn one among them, and one new row.
    QCOMPARE(resumed.size(), 8);
    // The torn line is kept as it was, and is now ended.
    QCOMPARE(resumed.at(6), QStringLiteral("2026-01-01T00:00:00.000+00:00,7.0"));
    // The cut line was row 6, though its number did not get written: never numbered twice.
    QCOMPARE(resumed.at(7).section(QLatin1Char(','), 2, 2), QStringLiteral("7"));
}

// SIGTERM in the middle of a log must still leave every asked-for reading in the file as a whole
// row, and end the program with 0.
void TestCli::terminationMidLogLeavesACompleteFile() {
    // Readings that take a while, so that the request comes while one is under way.
    m_simulator->SetReplyDelayMs(150);
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(AMPELIO_CLI), {"log", "--interval", "0", "--csv", LogPath()});
    QVERIFY(cli.waitForStarted());
    // At least three readings asked for, so that the signal arrives while the log is running.
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->Commands().size() >= 4, 30000);
    ::kill(pid_t(cli.processId()), SIGTERM);
    // A signal that killed the process would give CrashExit; NormalExit and 0 show that the
    // program handled it.
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);

    // Every reading asked for is in the file, whole, and on its line end.
    QFile file(LogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The file ends on a line end, so no row was cut short.
    QVERIFY(content.endsWith("\r\n"));
    const QStringList rows = FileLines(LogPath());
    // "I?" stands in for the header, so the counts match only if every "S?", including any one
    // under way at the signal, got its row.
    QCOMPARE(rows.size(), m_simulator->Commands().size()); // the header, and I? sent no row
    for (const QString &row : rows.mid(1))
        QCOMPARE(ParseCsvRecord(row)->size(), 8);
}

// Each row changes the file under the running log in a different way; each must end the log with
// exit 5 and the reason given.
void TestCli::removedOrReplacedLogEndsTheLog_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("its folder removed") << "remove folder"
                                        << "the file was removed";
    QTest::newRow("removed") << "remove"
                             << "the file was removed";
    QTest::newRow("renamed away") << "rename"
                                  << "the file was removed";
    // As a log is rotated: renamed away, and a new file made under its name.
    QTest::newRow("rotated") << "rotate"
                             << "the file was replaced by another of its name";
    // As an editor saves, or "sed -i": another file renamed over it.
    QTest::newRow("another renamed over it") << "rename over"
                                             << "the file was replaced by another of its name";
}

// A folder of its own, so that the first row can remove it without affecting the shared one.
void TestCli::removedOrReplacedLogEndsTheLog() {
    // Rows written on into a file no longer under its name would all be lost.
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    QProcess cli;
    // Paced at 0.1 s, so the program is still running when the file changes.
    StartLog(cli, {"--interval", "0.1", "--csv", path});
    // Detection and two readings have been asked for, so the file already exists with rows in it.
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->Commands().size() >= 3, 30000);
    // The replacement looks like a log of this format with a header, so refusing to write into it
    // cannot rest on its content.
    const QByteArray other = Header.toUtf8() + "\r\n";
    if (change == QLatin1String("remove folder")) {
        QVERIFY(folder.remove());
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("rename")) {
        QVERIFY(QFile::rename(path, path + QStringLiteral(".1")));
    } else {
        // The replacement is written in full under another name, then renamed over the log in one
        // step.
        const QString copy = folder.filePath(QStringLiteral("log.csv.new"));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
        file.close();
        // Kept under another name first, so that the log never finds its name without a file.
        if (change == QLatin1String("rotate"))
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(path + QStringLiteral(".1")).constData()),
                     0);
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
                 0);
    }
    // The log runs with no count, so only the change can end it.
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitCode(), 5);
    // Read after the exit; everything written is still buffered in the QProcess.
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("cannot write %1: %2").arg(path, reason)),
             qPrintable(err));
    // The file now under the name is another's: not one row of this log goes into it.
    if (change == QLatin1String("rotate") || change == QLatin1String("rename over")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The replacement is exactly what was written: not even a completed line was added.
        QCOMPARE(file.readAll(), other);
    }
}

void TestCli::lostLinkEndsTheLog() {
    // Two readings, then the adapter goes halfway through the third reply.
    m_simulator->SetHangupAfter(3);
    const ProcessRun run = Cli({"log", "--interval", "0", "--csv", LogPath()});
    QVERIFY2(run.finished, qPrintable(run.err));
    // A lost link ends the log with 4, as silence after detection does.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("the connection to the instrument was lost")),
             qPrintable(run.err));
    // The header and the two readings taken before the link went.
    QCOMPARE(FileLines(LogPath()).size(), 3);
}

// With --keep-going the log waits through a lost link and finishes its count on the adapter that
// comes back under the same name.
void TestCli::keepGoingWaitsForTheAdapter() {
    m_simulator.reset();
    // A path in the test folder that plays the part of the adapter's device name, so it can
    // disappear and come back.
    const QString link = m_folder.filePath(QStringLiteral("ttyUSB-test"));
    auto first = std::make_unique<Kv5270Simulator>();
    first->SetPacing(false);
    first->SetHangupAfter(3);
    // The first simulator is reached through that name and hangs up during its third reading.
    QVERIFY2(first->Start(link), qPrintable(first->ErrorString()));
    // The environment is built from m_simulator, so one must run even though the log uses --port.
    m_simulator = std::make_unique<Kv5270Simulator>(); // only for the environment's Com1
    QVERIFY(m_simulator->Start());

    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(AMPELIO_CLI), {"--port", link, "log", "--interval", "0", "--count",
                                            "4", "--keep-going", "--csv", LogPath()});
    QVERIFY(cli.waitForStarted());
    // The third reply has been cut off.
    QTRY_VERIFY_WITH_TIMEOUT(first->HasHungUp(), 30000);
    // Dropping the simulator makes its name disappear, as an unplugged adapter's would.
    first.reset(); // its link goes with it
    QByteArray errors;
    // readAllStandardError drains what it returns, so the text is gathered across attempts until
    // the waiting message shows up.
    QTRY_VERIFY_WITH_TIMEOUT((errors += cli.readAllStandardError())
                                 .contains("waiting for the "
                                           "instrument"),
                             30000);
    Kv5270Simulator second;
    second.SetPacing(false);
    // Started only after the program says it is waiting, so the test shows that the program picks
    // up an adapter that arrives later.
    QVERIFY2(second.Start(link), qPrintable(second.ErrorString()));
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 60000);
    QCOMPARE(cli.exitCode(), 0);

    const QStringList rows = FileLines(LogPath());
    // The header and five rows: two readings, the lost one and two more. The count of 4 is met by
    // the four readings that have a value, not by the failed row.
    QCOMPARE(rows.size(), 6);
    QStringList values;
    for (int k = 1; k < rows.size(); ++k) {
        // The numbers run on without a gap through the lost reading.
        QCOMPARE(rows.at(k).section(QLatin1Char(','), 2, 2), QString::number(k));
        values << rows.at(k).section(QLatin1Char(','), 3, 3);
    }
    // The third row, the lost reading, has no value.
    QCOMPARE(values.at(2), QString());
    // The reason where a mark would be; no list line, as the window lists none for it.
    QCOMPARE(ParseCsvRecord(rows.at(3))->mid(6),
             QStringList({"the connection to the instrument was lost", ""}));
    QCOMPARE(values.count(QString()), 1);
    // The returning adapter is detected again, then takes the two readings the count still needs.
    QCOMPARE(second.Commands().size(), 3); // "I?" again, then the two readings still to take
}

// After the process has been stopped for many slots, the log takes up the pace again instead of
// catching up, and counts the slots it missed.
void TestCli::stallSkipsTheMissedSlots() {
    QProcess cli;
    StartLog(cli, {"--interval", "0.2", "--csv", LogPath()});
    // Two readings first, so the log is known to be running at its pace.
    QTRY_VERIFY_WITH_TIMEOUT(ReadingsAsked() >= 2, 30000);
    // The process stopped (a suspended laptop) for many slots.
    ::kill(pid_t(cli.processId()), SIGSTOP);
    QElapsedTimer stopped;
    stopped.start();
    const int before = ReadingsAsked();
    // More than 1.5 s at 0.2 s per slot is about 7 slots missed.
    QTRY_VERIFY_WITH_TIMEOUT(stopped.elapsed() > 1500, 30000);
    ::kill(pid_t(cli.processId()), SIGCONT);
    // Four readings after it resumes, enough to show whether missed slots were made up back to
    // back.
    QTRY_VERIFY_WITH_TIMEOUT(ReadingsAsked() >= before + 4, 30000);
    ::kill(pid_t(cli.processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitCode(), 0);

    // No three readings within one interval: the missed slots were not made up back to back.
    QList<ReceivedCommand> readings = m_simulator->Commands();
    // Dropped so that only readings are compared.
    readings.removeFirst(); // "I?"
    for (qsizetype k = 2; k < readings.size(); ++k)
        QVERIFY2(
            readings.at(k).time - readings.at(k - 2).time > std::chrono::milliseconds(40),
            qPrintable(QStringLiteral("readings %1 to %2 came back to back").arg(k - 2).arg(k)));
    // They are counted at the end; the rows go on numbered one after the other.
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    static const QRegularExpression summary(QStringLiteral(
        "ampelio-cli: (\\d+) readings, 0 failed, (\\d+) missed slots?; V: [^\n]*\n$"));
    const QRegularExpressionMatch told = summary.match(err);
    QVERIFY2(told.hasMatch(), qPrintable(err));
    // Every reading asked for is counted in the summary, and none of the missed slots is.
    QCOMPARE(told.captured(1).toInt(), readings.size());
    // At least 4 of the roughly 7 slots lost while stopped, allowing for how the pace falls around
    // the stop and the restart.
    QVERIFY2(told.captured(2).toInt() >= 4, qPrintable(err));
    const QStringList rows = FileLines(LogPath());
    QCOMPARE(rows.size(), readings.size() + 1);
    // Missed slots leave no gap in the numbering.
    for (qsizetype k = 1; k < rows.size(); ++k)
        QCOMPARE(rows.at(k).section(QLatin1Char(','), 2, 2), QString::number(k));
}

void TestCli::resumeGoesOnWhereTheFileLeftOff_data() {
    // <header> stands for the header row of a log made before, <current> for today's, <first>
    // for a row of 100 s ago.
    QTest::addColumn<QByteArray>("content");
    // Added by the program before its first new row: the line end a torn or half-ended last row
    // lacks.
    QTest::addColumn<QByteArray>("completion"); // what goes in before the rows
    // The number the next row must take; empty means the program refuses to go on.
    QTest::addColumn<QString>("next");          // the next row's number; empty: the log is refused
    QTest::addColumn<int>("columns");           // of the rows it goes on with: the file's own

    // One row in the earlier format (seven columns), dated 100 s ago so that the seconds column
    // can be checked.
    const QByteArray first = "<header><first>,0.000,1,1.5,V,1.5 V,\r\n";
    // The next number comes from the last row's number: 2 gives 3.
    QTest::newRow("a whole last row")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,2,1.5,V,1.5 V,\r\n"
        << QByteArray() << "3" << 7;
    // The number must be found however long the row after it is.
    QTest::newRow("a last row longer than 4 KB")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,2,,," + QByteArray(6000, 'x') + ",\r\n"
        << QByteArray() << "3" << 7;
    // The last row's number is 41 although it is only the second row, so the next number comes
    // from the number written in the row, not from how many rows there are.
    QTest::newRow("a last row longer than a whole read")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,41,,," + QByteArray(200000, 'y') + ",\r\n"
        << QByteArray() << "42" << 7;
    // A last row of 3 MiB (3 << 20 bytes); the number is still found.
    QTest::newRow("a last row longer than any row of a log")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,2,,," + QByteArray(3 << 20, 'z') + ",\r\n"
        << QByteArray() << "3" << 7;
    // The torn row got as far as its number, 3, so it is ended and the next row takes 4.
    QTest::newRow("a torn last row with its number")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,2,1.5,V,1.5 V,\r\n"
                   "2026-01-01T00:00:02.000+00:00,2.000,3,1.4"
        << QByteArray("\r\n") << "4" << 7;
    // The cut falls between the two bytes of the micro sign.
    QTest::newRow("a torn last row cut inside a character")
        << first + "2026-01-01T00:00:02.000+00:00,2.000,2,0.0000015,\xc2" << QByteArray("\r\n")
        << "3" << 7;
    // A row ended with CR alone is finished with the LF only, and is taken as whole.
    QTest::newRow("a whole last row without its LF")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,2,1.5,V,1.5 V,\r" << QByteArray("\n") << "3"
        << 7;
    // A torn row that an earlier resume already ended counts as a whole row: 8 gives 9.
    QTest::newRow("a torn row ended by an earlier resume")
        << first + "2026-01-01T00:00:02.000+00:00,2.000,8,1.4\r\n"
        << QByteArray() << "9" << 7;
    // A header with no rows starts the numbers at 1 and keeps the earlier format's seven columns.
    QTest::newRow("the header alone") << QByteArray("<header>") << QByteArray() << "1" << 7;
    // Cut where both headers begin alike: completed as today's.
    QTest::newRow("the header cut short")
        << Header.left(12).toUtf8() << Header.mid(12).toUtf8() + "\r\n"
        << "1" << 8;
    // The eight-column format's list text holds a tab and so is quoted in the CSV.
    QTest::newRow("today's columns, a whole last row")
        << QByteArray("<current><first>,0.000,1,1.5,V,1.5 V,,\"1.5\t0\"\r\n"
                      "2026-01-01T00:00:01.000+00:00,1.000,2,1.5,V,1.5 V,,\"1,5\t1\"\r\n")
        << QByteArray() << "3" << 8;
    // Torn inside the quoted list field, after its number 5: ended, then 6.
    QTest::newRow("today's columns, a torn last row with its number")
        << QByteArray("<current><first>,0.000,1,1.5,V,1.5 V,,\"1.5\t0\"\r\n"
                      "2026-01-01T00:00:02.000+00:00,2.000,5,1.4,V,1.4 V,,\"1.4")
        << QByteArray("\r\n") << "6" << 8;
    // A last row already at the largest 64-bit number leaves no number for the next row.
    QTest::newRow("the highest number") << first + "2026-01-01T00:00:01.000+00:00,1.000,"
                                                   "9223372036854775807,1.5,V,1.5 V,\r\n"
                                        << QByteArray() << QString() << 7;
    // A number too large for 64 bits is refused the same way.
    QTest::newRow("a number beyond it")
        << first + "2026-01-01T00:00:01.000+00:00,1.000,99999999999999999999,1.5,V,1.5 V,\r\n"
        << QByteArray() << QString() << 7;
}

// Each row's content, its placeholders filled in, becomes the log the program is asked to resume
// with two more rows.
void TestCli::resumeGoesOnWhereTheFileLeftOff() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, completion);
    QFETCH(QString, next);
    QFETCH(int, columns);
    // 100 s back, so the new rows' seconds, counted from the file's first row, come out at about
    // 100.
    const QDateTime firstTime = QDateTime::currentDateTime().addSecs(-100);
    // Noted before the placeholders are replaced.
    const bool hasRows = content.contains("<first>");
    content.replace("<header>", EarlyHeader.toUtf8() + "\r\n")
        .replace("<current>", Header.toUtf8() + "\r\n")
        .replace("<first>", firstTime.toString(Qt::ISODateWithMs).toUtf8());
    QFile file(LogPath());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    // The two rows that every accepted case must add.
    const ProcessRun run = Cli({"log", "--interval", "0", "--count", "2", "--csv", LogPath()});
    QVERIFY2(run.finished, qPrintable(run.err));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Refused: exit 5 with the message, the file untouched, and the instrument never contacted.
    if (next.isEmpty()) {
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.err.contains(QStringLiteral("have reached the highest number a row can take "
                                                 "(9223372036854775807); log into a new file")),
                 qPrintable(run.err));
        QCOMPARE(written, content);
        QCOMPARE(ReceivedLines(), QStringList());
        return;
    }
    QCOMPARE(run.exitCode, 0);
    // The file is made whole first; then the two rows, and nothing after.
    QVERIFY(written.startsWith(content + completion));
    // Two CRLF rows split on LF give two rows and an empty piece after the last line end.
    const QList<QByteArray> lines = written.mid(content.size() + completion.size()).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.last(), QByteArray());
    for (int k = 0; k < 2; ++k) {
        // chopped(1) removes the CR that the split on LF leaves.
        const QStringList fields = *ParseCsvRecord(QString::fromUtf8(lines.at(k).chopped(1)));
        QCOMPARE(fields.size(), columns);
        // Two consecutive numbers from next on, read as 64-bit so that large numbers compare
        // correctly.
        QCOMPARE(fields.at(2), QString::number(next.toLongLong() + k));
        // Seconds on from the file's first row, taken 100 s ago; from 0 without one.
        const double from = hasRows ? 99.0 : 0.0;
        const double seconds = fields.at(1).toDouble();
        // Seconds just under 100 are accepted, since the first row's time is written to the
        // millisecond.
        QVERIFY2(seconds >= from && seconds < from + 60.0, qPrintable(fields.at(1)));
    }
}

// While one program writes a log, a second one asked to write the same file is refused with the
// first one's pid, and the first goes on unaffected.
void TestCli::secondWriterIsRefused() {
    QProcess first;
    // Fast enough that rows are still arriving when the second program starts.
    StartLog(first, {"--interval", "0.05", "--csv", LogPath()});
    // The header and two rows, so the first writer has the file open and in use.
    QTRY_VERIFY_WITH_TIMEOUT(FileLines(LogPath()).size() >= 3, 30000);

    // A second log on another instrument, into the same file.
    Kv5270Simulator other;
    other.SetPacing(false);
    QVERIFY2(other.Start(), qPrintable(other.ErrorString()));
    // Its own instrument, so that no contention for the port can explain the refusal.
    const ProcessRun second =
        Cli({"--port", other.TerminalPath(), "log", "--count", "3", "--csv", LogPath()});
    // The whole of standard error is this one line.
    QCOMPARE(second.exitCode, 5);
    QCOMPARE(second.err,
             QStringLiteral("ampelio-cli: %1 is being written by ampelio-cli (pid %2)\n")
                 .arg(LogPath())
                 .arg(first.processId()));
    // The refusal comes before the second program contacts its instrument.
    QVERIFY(other.Commands().isEmpty());

    // Readers are welcome meanwhile; the first writer goes on alone.
    QVERIFY(FileLines(LogPath()).size() >= 3);
    ::kill(pid_t(first.processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 30000);
    QCOMPARE(first.exitCode(), 0);
    const QStringList rows = FileLines(LogPath());
    // The first writer's numbers stay unbroken, so the second program wrote nothing into the file.
    for (qsizetype k = 1; k < rows.size(); ++k)
        QCOMPARE(rows.at(k).section(QLatin1Char(','), 2, 2), QString::number(k));
}

// A log writing into a pipe must never block for good: with no reader it waits and can still be
// ended by a signal, and with a reader that never reads it ends with 5.
void TestCli::pipeNeverHoldsTheLog_data() {
    QTest::addColumn<QStringList>("output"); // the log's output options; "<pipe>" the pipe's path
    QTest::addColumn<bool>("piped");         // standard output is the pipe
    QTest::addColumn<bool>("reader");        // a reader that opens the pipe and never reads
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    const QStringList named = {"--csv", "<pipe>"};
    // With nobody to read, a signal ends the wait with 0, since no row was lost.
    QTest::newRow("no reader, SIGINT")
        << named << false << false << SIGINT << 0 << "waiting for a reader";
    QTest::newRow("no reader, SIGTERM")
        << named << false << false << SIGTERM << 0 << "waiting for a reader";
    QTest::newRow("no reader, SIGHUP")
        << named << false << false << SIGHUP << 0 << "waiting for a reader";
    for (const auto &[name, signal] : {std::pair{"SIGINT", SIGINT}, std::pair{"SIGTERM", SIGTERM},
                                       std::pair{"SIGHUP", SIGHUP}}) {
        // A reader that opens the pipe and never reads ends the log with 5 once the rows back up,
        // whichever signal comes after.
        QTest::addRow("a stalled reader, %s", name)
            << named << false << true << signal << 5 << "cannot write <pipe>: its reader stalled";
    }
    // The same when standard output is the stalled pipe, for the readable, JSON and CSV outputs;
    // the CSV message words it differently.
    QTest::newRow("standard output's stalled reader, lines")
        << QStringList() << true << true << SIGTERM << 5
        << "standard output cannot be written: its reader stalled";
    QTest::newRow("standard output's stalled reader, JSON")
        << QStringList{"--json"} << true << true << SIGINT << 5
        << "standard output cannot be written: its reader stalled";
    QTest::newRow("standard output's stalled reader, CSV")
        << QStringList{"--csv", "-"} << true << true << SIGHUP << 5
        << "cannot write standard output: its reader stalled";
}

// Makes the pipe, optionally opens a reader that will never read, runs the log into it and ends
// the log with the row's signal.
void TestCli::pipeNeverHoldsTheLog() {
    QFETCH(QStringList, output);
    QFETCH(bool, piped);
    QFETCH(bool, reader);
    QFETCH(int, signal);
    QFETCH(int, code);
    QFETCH(QString, error);
    output.replaceInStrings(QStringLiteral("<pipe>"), PipePath());
    error.replace(QStringLiteral("<pipe>"), PipePath());
    const QByteArray path = QFile::encodeName(PipePath());
    // Owner-only FIFO; init removed any earlier one, so making it must succeed.
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    int stalled = -1;
    // Closes the reader on any return, including an early return after a failed check.
    const auto closing = qScopeGuard([&stalled] {
        if (stalled >= 0)
            ::close(stalled);
    });
    if (reader) {
        // Non-blocking, so opening the read end does not wait for a writer.
        stalled = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(stalled >= 0);
        // As small as a pipe goes, so that a few rows fill it.
        QVERIFY(::fcntl(stalled, F_SETPIPE_SZ, 4096) > 0);
    }
    QProcess cli;
    // Standard output is the pipe itself; every piped row also has a reader, without which opening
    // the pipe to write would block.
    if (piped)
        cli.setStandardOutputFile(PipePath());
    StartLog(cli, QStringList{"--interval", "0.01"} + output);
    QByteArray err;
    if (reader) {
        // Far more rows than the pipe holds: the log reads on past its reader.
        QTRY_VERIFY_WITH_TIMEOUT(ReadingsAsked() > 200, 60000);
    } else {
        // Gathered across attempts, since each read drains standard error.
        QTRY_VERIFY_WITH_TIMEOUT((err += cli.readAllStandardError()).contains(error.toUtf8()),
                                 30000);
    }
    ::kill(pid_t(cli.processId()), signal);
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 20000);
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), code);
    err += cli.readAllStandardError();
    QVERIFY2(err.contains(error.toUtf8()), err.constData());
    // Waiting for a reader comes before the port is opened, so the instrument was never contacted.
    if (!reader)
        QCOMPARE(ReceivedLines(), QStringList()); // the port was not taken for nothing
}

// A log blocked on a pipe with no reader goes on once a reader opens the pipe, and the reader gets
// every row.
void TestCli::pipeTakesTheRowsWhenItsReaderComes() {
    const QByteArray path = QFile::encodeName(PipePath());
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    QProcess cli;
    StartLog(cli, {"--interval", "0", "--count", "5", "--csv", PipePath()});
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += cli.readAllStandardError()).contains("waiting for a reader"),
                             30000);
    // Non-blocking, so that take() can drain whatever is there without stopping the test.
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const auto closing = qScopeGuard([reader] { ::close(reader); });
    QByteArray rows;
    // Reads until the pipe is empty, when read fails with EAGAIN, or until the writer has gone and
    // read returns 0, keeping everything read so far.
    const auto take = [&] {
        char buffer[4096];
        for (ssize_t count; (count = ::read(reader, buffer, sizeof buffer)) > 0;)
            rows.append(buffer, count);
        return rows;
    };
    // The header and five rows, six line ends, and a program that has ended.
    QTRY_VERIFY_WITH_TIMEOUT(take().count('\n') == 6 && cli.state() == QProcess::NotRunning, 30000);
    QCOMPARE(cli.exitCode(), 0);
    const QList<QByteArray> lines = rows.split('\n');
    // Splitting on LF leaves the CR at the end of each line.
    QCOMPARE(lines.first(), Header.toUtf8() + "\r");
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(lines.at(k).split(',').at(2), QByteArray::number(k));
}

// With a reader that never reads, the log keeps a backlog of about a megabyte, then gives up with
// 5.
void TestCli::stalledReaderEndsTheLogPastItsBacklog() {
    const QByteArray path = QFile::encodeName(PipePath());
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    const int stalled = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(stalled >= 0);
    const auto closing = qScopeGuard([stalled] { ::close(stalled); });
    // No count: only the stall can end the run.
    const ProcessRun run = RunToEnd(QStringLiteral(AMPELIO_CLI),
                                    {"log", "--interval", "0", "--csv", PipePath()}, Environment());
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 5);
    QVERIFY2(
        run.err.contains(QStringLiteral("cannot write %1: its reader stalled (").arg(PipePath())),
        qPrintable(run.err));
    // A megabyte of rows was kept for it, no more.
    QVERIFY(ReadingsAsked() > 1024 * 1024 / 80);
    QVERIFY(ReadingsAsked() < 4 * 1024 * 1024 / 40);
}

// An environment with PATH alone: no display, no session bus and no port mapping, as a bare shell
// or a service might have.
void TestCli::helpAndVersionNeedNoDisplayNorBus() {
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const ProcessRun help = RunToEnd(QStringLiteral(AMPELIO_CLI), {"--help"}, bare);
    QCOMPARE(help.exitCode, 0);
    // Help lists the exit codes, down to code 6's wording.
    QVERIFY(help.out.contains(QStringLiteral("Exit codes: 0 done;")));
    QVERIFY(help.out.contains(QStringLiteral("6 the instrument's reply could not be used")));
    QCOMPARE(help.err, QString());
    const ProcessRun version = RunToEnd(QStringLiteral(AMPELIO_CLI), {"--version"}, bare);
    QCOMPARE(version.exitCode, 0);
    // The version comes from the build's AMPELIO_VERSION, on one line.
    QCOMPARE(version.out, QStringLiteral("ampelio-cli " AMPELIO_VERSION "\n"));
}

// Every exit code that --help lists must also appear in the manual page and in the guide, and the
// guide's words must start the same way.
void TestCli::everyExitCodeIsDocumented() {
    // The codes that --help lists, each with the words that follow it.
    const ProcessRun help = Cli({"--help"});
    // Takes from "Exit codes:" up to the next blank line, with line breaks and runs of spaces made
    // single spaces.
    const QString codesText = help.out.mid(help.out.indexOf(QStringLiteral("Exit codes:")))
                                  .section(QStringLiteral("\n\n"), 0, 0)
                                  .simplified();
    QMap<int, QString> codes;
    // A code follows ": " or "; ", and its words run to the first character that is not a
    // lowercase letter, an apostrophe or a space, so "Exit codes: 0 done; 2 ..." gives 0 and
    // "done".
    const QRegularExpression code(QStringLiteral("(?:: |; )(\\d+) ([a-z' ]+)"));
    for (const QRegularExpressionMatch &match : code.globalMatch(codesText))
        codes.insert(match.captured(1).toInt(), match.captured(2).trimmed());
    // The codes listed must be exactly these seven.
    QCOMPARE(codes.keys(), (QList<int>{0, 2, 3, 4, 5, 6, 64}));

    QFile page(QStringLiteral(SOURCE_DIR "/resources/man/ampelio-cli.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The text after the manual page's EXIT heading, where each code must stand alone on a bold
    // (.B) line.
    const QString status = QString::fromUtf8(page.readAll()).section(QStringLiteral(".SH EXIT"), 1);
    QFile guide(QStringLiteral(SOURCE_DIR "/resources/Ampelio.htm"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    // simplified() so that line breaks in the HTML do not break the phrase searched for.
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

// A test main with no GUI application, which matches running the program without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
