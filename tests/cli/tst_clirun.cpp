// The command line as users run it from a shell and as a service: durations with units wherever
// it takes one, --quiet for journals, --trace of the serial line against the simulated
// instrument on a pseudo-terminal, the summary at the end of a log, and the bash completion.
#include "Kv5270Simulator.h"
#include "ProcessRun.h"
#include "ShortReplyTimeout.h"
#include "cli/CliOptions.h"
#include "cli/RunSummary.h"
#include "record/RecordedReading.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The reply queued for the "I?" the program sends first; the trace rows expect this exact text
// back.
const QString Identity = QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0");
// Ends each reply: the "a reply without its end" row leaves it off and the read fails with code 4,
// while its trace still shows the bytes that came.
const QByteArray Dc1 = QByteArrayLiteral("\x11");
// Each trace line on standard error begins with this; the rest is "<milliseconds> ms <event>", and
// lines without it are the program's other messages.
const QString TracePrefix = QStringLiteral("ampelio-cli: trace ");

// The lines of text that begin with prefix.
QStringList LinesStarting(const QString &text, const QString &prefix) {
    // Splitting on '\n' leaves an empty last piece after a final newline; only an empty prefix
    // would keep it.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

} // namespace

// Each test gets a fresh simulator from init and loses it in cleanup, so replies queued for one
// row never reach the next; the temporary folder lasts for the whole class.
class TestCliRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_simulator.reset(); }

    void durations_data();
    void durations();
    void quietTellsErrorsOnly_data();
    void quietTellsErrorsOnly();
    void traceShowsEveryByte_data();
    void traceShowsEveryByte();
    void summaryCountsTheRun_data();
    void summaryCountsTheRun();
    void summaryTellsPublishedOnlyWhenCounted();
    void completion_data();
    void completion();

private:
    // Com1 names the simulator's terminal, so commands without --port still reach it; the
    // configuration lives in the temporary folder, so no user settings apply; the short reply
    // time-out makes the rows that never get an answer end quickly.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AMPELIO_COM1"), m_simulator->TerminalPath());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
        environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                           QString::number(ShortReplyTimeoutMs));
        return environment;
    }
    // Taken by value, so the caller's list is left as it was; replaceInStrings swaps "<port>"
    // inside any argument, not only in a word that is exactly "<port>".
    ProcessRun Cli(QStringList arguments) {
        arguments.replaceInStrings(QStringLiteral("<port>"), m_simulator->TerminalPath());
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, Environment());
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Kv5270Simulator> m_simulator;
};

void TestCliRun::init() {
    QVERIFY(m_folder.isValid());
    m_simulator = std::make_unique<Kv5270Simulator>();
    m_simulator->SetPacing(false);
    QVERIFY2(m_simulator->Start(), qPrintable(m_simulator->ErrorString()));
}

// Worked sums for the accepted rows: "1d2h3m4s5ms" is 86400 + 7200 + 180 + 4 + 0.005 = 93784.005,
// and "1.5h" is 1.5 × 3600 = 5400. Units run from large to small, each at most once, in lower
// case, with no space between them.
void TestCliRun::durations_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds"); // -1: refused
    QTest::addColumn<QString>("error");  // part of the usage error

    const QString duration = QStringLiteral("--duration");
    const QString interval = QStringLiteral("--interval");
    QTest::newRow("plain seconds") << duration << "90" << 90.0 << "";
    QTest::newRow("plain fraction") << duration << "0.5" << 0.5 << "";
    QTest::newRow("hours") << duration << "8h" << 28800.0 << "";
    QTest::newRow("minutes") << duration << "90m" << 5400.0 << "";
    QTest::newRow("seconds") << duration << "30s" << 30.0 << "";
    QTest::newRow("hours and minutes") << duration << "1h30m" << 5400.0 << "";
    QTest::newRow("days") << duration << "2d" << 172800.0 << "";
    QTest::newRow("every unit") << duration << "1d2h3m4s5ms" << 93784.005 << "";
    QTest::newRow("a fraction of an hour") << duration << "1.5h" << 5400.0 << "";
    QTest::newRow("interval, milliseconds") << interval << "250ms" << 0.25 << "";
    QTest::newRow("interval, minutes") << interval << "5m" << 300.0 << "";
    QTest::newRow("interval, back to back") << interval << "0" << 0.0 << "";
    QTest::newRow("interval, plain") << interval << "2.5" << 2.5 << "";

    // From here on every row is refused; the error column need only be found somewhere inside the
    // usage error.
    QTest::newRow("unknown unit") << duration << "5x" << -1.0 << "\"5x\" has an unknown unit \"x\"";
    QTest::newRow("negative") << duration << "-1h" << -1.0 << "\"-1h\" is negative";
    QTest::newRow("empty") << duration << "" << -1.0 << "an empty duration";
    QTest::newRow("overflow") << duration << "36501d" << -1.0 << "is too long (at most 100 years)";
    QTest::newRow("overflow, plain")
        << duration << "99999999999999999999999" << -1.0 << "is too long";
    QTest::newRow("a number without a unit")
        << duration << "1h30" << -1.0 << "has a number without a unit";
    QTest::newRow("units out of order")
        << duration << "30m1h" << -1.0 << "names a unit twice or out of order";
    QTest::newRow("a unit twice") << duration << "1h1h" << -1.0 << "twice or out of order";
    QTest::newRow("a space") << duration << "1h 30m" << -1.0 << "is no duration";
    QTest::newRow("upper case") << duration << "8H" << -1.0 << "is no duration";
    QTest::newRow("an exponent") << duration << "1e3" << -1.0 << "unknown unit \"e\"";
    QTest::newRow("no number") << duration << "h" << -1.0 << "is no duration";
    // Zero is refused for --duration but accepted for --interval (the "back to back" row), so the
    // two options share the parser and differ only in their lower bound.
    QTest::newRow("zero") << duration << "0s" << -1.0 << "--duration takes a duration, more than 0";
    QTest::newRow("interval, negative")
        << interval << "-5m" << -1.0 << "--interval takes a duration, 0 or more: \"-5m\" is";
    QTest::newRow("interval, unknown unit") << interval << "1w" << -1.0 << "unknown unit \"w\"";
}

// Each row is first parsed in this process; only the refused rows then run the program as well.
void TestCliRun::durations() {
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QFETCH(QString, error);
    const ParsedCommandLine parsed =
        ParseCommandLine({QStringLiteral("ampelio-cli"), QStringLiteral("log"), option, text});
    if (seconds >= 0) {
        QVERIFY2(parsed.options, qPrintable(parsed.usageError));
        // A missing duration becomes -1, which can never equal the non-negative seconds of an
        // accepted row, so the comparison fails instead of passing by chance.
        const double taken = option == QLatin1String("--interval")
                                 ? parsed.options->intervalSeconds
                                 : parsed.options->durationSeconds.value_or(-1);
        // QCOMPARE compares doubles fuzzily, so 93784.005 and 0.25 need not be exact in binary.
        QCOMPARE(taken, seconds);
        return;
    }
    QVERIFY(!parsed.options);
    QVERIFY2(parsed.usageError.contains(error), qPrintable(parsed.usageError));
    // The program refuses it as bad usage, before it opens anything.
    const ProcessRun run = Cli({"log", option, text});
    // Bad usage always ends with code 64, and standard error is then exactly the parser's message
    // followed by the hint to try --help.
    QCOMPARE(run.exitCode, 64);
    QCOMPARE(run.err, QStringLiteral("ampelio-cli: ") + parsed.usageError +
                          QStringLiteral("\nTry 'ampelio-cli --help'.\n"));
    // The program stops before it opens the port, so the simulator saw no command at all.
    QVERIFY(m_simulator->Commands().isEmpty());
}

// A silent row queues the identity and then an empty reply, so the first query after the identity
// goes unanswered.
void TestCliRun::quietTellsErrorsOnly_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("silent"); // the instrument stops answering after its identity
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errors");   // standard error with --quiet
    QTest::addColumn<QString>("progress"); // what comes besides without it (a pattern)

    // Without --quiet the log adds its summary line; ".*" stands for the V statistics, which
    // depend on the readings the simulator makes up.
    QTest::newRow("log") << QStringList{"log", "--interval", "0", "--count", "2"} << false << 0
                         << ""
                         << "ampelio-cli: 2 readings, 0 failed, 0 missed slots; V: .*\n";
    // With --quiet only the two error lines remain; without it the summary follows them: no
    // reading, one failure.
    QTest::newRow("log, a failure")
        << QStringList{"log", "--interval", "0"} << true << 4
        << "ampelio-cli: Communications: Response time-out occurs\nampelio-cli: the instrument "
           "did not answer within 5 s\n"
        << "ampelio-cli: 0 readings, 1 failed, 0 missed slots\n";
    QTest::newRow("read, a failure")
        << QStringList{"read"} << true << 4
        << "ampelio-cli: Communications: Response time-out occurs\nampelio-cli: the instrument "
           "did not answer within 5 s\n"
        << "";
}

// The same arguments run twice, once with --quiet and once without, and both runs must end with
// the same code.
void TestCliRun::quietTellsErrorsOnly() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    QFETCH(int, code);
    QFETCH(QString, errors);
    QFETCH(QString, progress);
    // The replies are queued anew inside the lambda, so each of the two runs meets the same
    // silence.
    const auto run = [&](const QStringList &extra) {
        if (silent)
            m_simulator->QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
        return Cli(arguments + extra);
    };
    const ProcessRun quiet = run({QStringLiteral("--quiet")});
    QVERIFY2(quiet.finished, qPrintable(quiet.err));
    QCOMPARE(quiet.exitCode, code);
    QCOMPARE(quiet.err, errors);

    const ProcessRun told = run({});
    QCOMPARE(told.exitCode, code);
    // The error text is escaped and the progress pattern appended, and the whole is anchored: for
    // the log row, with no errors, standard error must be the summary line and nothing else.
    // DotMatchesEverything lets ".*" run across the newline.
    const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(errors) + progress),
        QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(whole.match(told.err).hasMatch(), qPrintable(told.err));
    // The lines on standard output are the same either way.
    QCOMPARE(quiet.out.count(QLatin1Char('\n')), told.out.count(QLatin1Char('\n')));
}

// The expected trace leaves out each line's prefix and time; "<port>" in it is replaced with the
// simulator's terminal before the comparison.
void TestCliRun::traceShowsEveryByte_data() {
    QTest::addColumn<QStringList>("arguments"); // "<port>": the simulator's terminal
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("trace"); // without the times

    const QByteArray identity = Identity.toLatin1() + Dc1;
    const QString opened = QStringLiteral("opened <port>");
    const QString asked = QStringLiteral("sent \"I?\\r\"");
    const QString answered = QStringLiteral("received \"%1\\x11\"").arg(Identity);
    const QString closed = QStringLiteral("closed <port>");
    QTest::newRow("read")
        << QStringList{"--port", "<port>", "read"} << QList<QByteArray>{identity, "12.34 mV" + Dc1}
        << 0 << QStringList{opened, asked, answered, "sent \"S?\\r\"", "received \"12.34 mV\\x11\"",
                            closed};
    QTest::newRow("identify") << QStringList{"--port", "<port>", "identify"}
                              << QList<QByteArray>{identity} << 0
                              << QStringList{opened, asked, answered, closed};
    // Tab, quote, backslash, carriage return, line feed and the bytes 0xb5 and 0x7f must each come
    // out as an escape inside the quoted reply.
    QTest::newRow("send, control characters in the reply")
        << QStringList{"--port", "<port>", "send", "F?"}
        << QList<QByteArray>{identity, "V\tO\"L\\T\r\n\xb5\x7f" + Dc1} << 0
        << QStringList{opened,
                       asked,
                       answered,
                       "sent \"F?\\r\"",
                       "received \"V\\tO\\\"L\\\\T\\r\\n\\xb5\\x7f\\x11\"",
                       closed};
    QTest::newRow("log")
        << QStringList{"--port", "<port>", "log", "--count", "1"}
        << QList<QByteArray>{identity, "1.5 V" + Dc1} << 0
        << QStringList{opened, asked, answered, "sent \"S?\\r\"", "received \"1.5 V\\x11\"",
                       closed};
    QTest::newRow("a reply without its end")
        << QStringList{"--port", "<port>", "read"}
        << QList<QByteArray>{identity, QByteArray("1.5 V")} << 4
        << QStringList{opened, asked, answered, "sent \"S?\\r\"", "received \"1.5 V\"", closed};
    // Here the terminal is the probe's argument and not --port, yet the same open, identify, close
    // is traced.
    QTest::newRow("ports, probing")
        << QStringList{"ports", "--probe", "<port>"} << QList<QByteArray>{identity} << 0
        << QStringList{opened, asked, answered, closed};
    // No reply is queued, since the port never opens; the one trace line says so and the command
    // ends with code 2.
    QTest::newRow("no such device")
        << QStringList{"--port", "/dev/no-such-port", "state"} << QList<QByteArray>() << 2
        << QStringList{"cannot open /dev/no-such-port"};
}

void TestCliRun::traceShowsEveryByte() {
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(int, code);
    QFETCH(QStringList, trace);
    trace.replaceInStrings(QStringLiteral("<port>"), m_simulator->TerminalPath());

    m_simulator->QueueRawReplies(replies);
    const ProcessRun traced = Cli(arguments + QStringList{QStringLiteral("--trace")});
    QVERIFY2(traced.finished, qPrintable(traced.err));
    QCOMPARE(traced.exitCode, code);
    // Three decimals of milliseconds, then " ms ", then the event as the expected list spells it.
    static const QRegularExpression line(QStringLiteral("^(\\d+\\.\\d{3}) ms (.*)$"));
    QStringList seen;
    double before = 0;
    for (const QString &traceLine : LinesStarting(traced.err, TracePrefix)) {
        const QRegularExpressionMatch match = line.match(traceLine.mid(TracePrefix.size()));
        QVERIFY2(match.hasMatch(), qPrintable(traceLine));
        // Milliseconds since the start, in the order they happened.
        const double at = match.captured(1).toDouble();
        // The times count from the start and may repeat but never go back, so the events appear in
        // the order they happened.
        QVERIFY2(at >= before, qPrintable(traced.err));
        before = at;
        seen << match.captured(2);
    }
    QCOMPARE(seen, trace);
    // Nothing of the line leaks as it came: every control character is escaped.
    QVERIFY(!traced.err.contains(QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f]"))));

    // The second run, without --trace, gets the same replies so its output can be set against the
    // traced one.
    m_simulator->QueueRawReplies(replies);
    const ProcessRun plain = Cli(arguments);
    QCOMPARE(plain.exitCode, code);
    // Matches an ISO 8601 date and time with its fraction and offset; removing these from both
    // outputs leaves only what must not differ between the two runs.
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT[0-9:.+-]+"));
    QCOMPARE(QString(plain.out).remove(time), QString(traced.out).remove(time));
    QCOMPARE(LinesStarting(plain.err, TracePrefix), QStringList());
    QVERIFY2(!plain.err.contains(QStringLiteral("trace")), qPrintable(plain.err));
}

// Exact replies, the identity included, are used first, then the listed readings; an empty reply
// is one that never comes.
void TestCliRun::summaryCountsTheRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QByteArray>>("replies"); // exact replies first
    QTest::addColumn<QStringList>("readings");      // then these readings
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("summary");

    const QByteArray identity = Identity.toLatin1() + Dc1;
    QTest::newRow("readings") << QStringList{"--count", "3"} << QList<QByteArray>()
                              << QStringList{"1.5 V", "2.5 V", "0.5 V"} << 0
                              << "3 readings, 0 failed, 0 missed slots; V: minimum 0.5, maximum "
                                 "2.5, mean 1.5";
    // Millivolts are summed as volts: 12.5 mV is 0.0125 and -7.5 mV is -0.0075, so the mean is
    // (0.0125 − 0.0075) / 2 = 0.0025. 2 KOhm counts as 2000 Ohm, and " O.L" counts as a reading
    // but enters no unit's statistics.
    QTest::newRow("each unit apart, overloads counted")
        << QStringList{"--count", "4"} << QList<QByteArray>()
        << QStringList{"12.5 mV", "2 KOhm", " O.L", "-7.5 mV"} << 0
        << "4 readings, 0 failed, 0 missed slots; V: minimum -0.0075, maximum 0.0125, mean "
           "0.0025; Ohm: minimum 2000, maximum 2000, mean 2000";
    // Without --count the log would keep going; the empty fourth reply ends it with code 4 after
    // 1.5 and 2.5, whose mean is 2.
    QTest::newRow("a failure ends the log")
        << QStringList() << QList<QByteArray>{identity, "1.5 V" + Dc1, "2.5 V" + Dc1, ""}
        << QStringList() << 4
        << "2 readings, 1 failed, 0 missed slots; V: minimum 1.5, maximum "
           "2.5, mean 2";
    // With --keep-going the unanswered query is counted as failed and the log goes on to the
    // queued 3.5 V, giving a mean of (1.5 + 3.5) / 2 = 2.5 and code 0.
    QTest::newRow("failures kept going")
        << QStringList{"--count", "2", "--keep-going"}
        << QList<QByteArray>{identity, "1.5 V" + Dc1, ""} << QStringList{"3.5 V"} << 0
        << "2 readings, 1 failed, 0 missed slots; V: minimum 1.5, maximum 3.5, mean 2.5";
    QTest::newRow("no reading at all")
        << QStringList() << QList<QByteArray>{identity, ""} << QStringList() << 4
        << "0 readings, 1 failed, 0 missed "
           "slots";
}

void TestCliRun::summaryCountsTheRun() {
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QStringList, readings);
    QFETCH(int, code);
    QFETCH(QString, summary);
    m_simulator->QueueRawReplies(replies);
    m_simulator->QueueReadings(readings);
    const ProcessRun run = Cli(QStringList{"log", "--interval", "0"} + arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, code);
    // Last, on standard error, whatever was said before it.
    QVERIFY2(run.err.endsWith(QStringLiteral("\nampelio-cli: ") + summary + QLatin1Char('\n')) ||
                 run.err == QStringLiteral("ampelio-cli: ") + summary + QLatin1Char('\n'),
             qPrintable(run.err));
}

// RunSummary is used directly, without the program: "reading" stays singular for one, and
// "published" shows only once SetPublished has been called, even with 0.
void TestCliRun::summaryTellsPublishedOnlyWhenCounted() {
    RecordedReading reading = MakeRecordedReading(QStringLiteral("1.5 V"), QStringLiteral("1"), {},
                                                  true, 0, QDateTime::currentDateTime());
    RunSummary summary;
    summary.Add(reading);
    summary.SetMissed(2);
    QCOMPARE(summary.Text(), QStringLiteral("1 reading, 0 failed, 2 missed slots; V: minimum 1.5, "
                                            "maximum 1.5, mean 1.5"));
    summary.SetPublished(0);
    QCOMPARE(summary.Text(), QStringLiteral("1 reading, 0 failed, 2 missed slots, 0 published; "
                                            "V: minimum 1.5, maximum 1.5, mean 1.5"));
}

void TestCliRun::completion_data() {
    QTest::addColumn<QStringList>("words"); // after ampelio-cli; the last is completed
    QTest::addColumn<QStringList>("replies");

    // The device nodes that actually exist on this machine for each pattern, so the expected
    // completions follow the machine the test runs on; QDir::System is needed for device files to
    // be listed at all.
    QStringList devices;
    for (const char *pattern :
         {"/dev/serial/by-id/*", "/dev/ttyUSB*", "/dev/ttyACM*", "/dev/ttyS*"}) {
        const QFileInfo glob(QString::fromLatin1(pattern));
        for (const QString &name :
             QDir(glob.path(), glob.fileName(), QDir::Name, QDir::AllEntries | QDir::System)
                 .entryList())
            devices << glob.path() + QLatin1Char('/') + name;
    }
    const QStringList commands = {"read", "send",  "state", "identify",
                                  "log",  "serve", "ports", "publish"};
    QTest::newRow("commands") << QStringList{""} << commands;
    QTest::newRow("a command begun") << QStringList{"s"} << QStringList{"send", "state", "serve"};
    QTest::newRow("log's options") << QStringList{"log", "--c"} << QStringList{"--count", "--csv"};
    QTest::newRow("serve's log options")
        << QStringList{"serve", "--c"} << QStringList{"--count", "--csv"};
    QTest::newRow("read's options")
        << QStringList{"read", "--"}
        << QStringList{"--help", "--version", "--port", "--json", "--quiet", "--trace"};
    QTest::newRow("options before the command")
        << QStringList{"--p"} << QStringList{"--port", "--probe"};
    QTest::newRow("ports") << QStringList{"--port", ""}
                           << QStringList{"Com1", "Com2", "Com3", "Com4"} + devices;
    QTest::newRow("a port's value passed")
        << QStringList{"--port", "/dev/ttyS0", "lo"} << QStringList{"log"};
    QTest::newRow("a log's file") << QStringList{"log", "--csv", "be"}
                                  << QStringList{"bench.csv", "bench-old.csv"};
    // With an empty word, "-" is offered beside the files for standard output; the sort in the
    // test makes the order of this list irrelevant.
    QTest::newRow("standard output as the log's file")
        << QStringList{"log", "--csv", ""} << QStringList{"bench-old.csv", "bench.csv", "-"};
    QTest::newRow("devices to list") << QStringList{"ports", ""} << devices;
    // The argument of send gets no completion at all.
    QTest::newRow("an instrument command") << QStringList{"send", ""} << QStringList();
}

void TestCliRun::completion() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, replies);
    // Two empty CSV files in a fresh folder, where bash runs, give the file completion something
    // known to find.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char *name : {"bench.csv", "bench-old.csv"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // As bash runs it: the words of the line, the one being completed, the function the file
    // registered for the program.
    QString line = QStringLiteral("ampelio-cli");
    for (const QString &word : words)
        line += QStringLiteral(" '") + word + QLatin1Char('\'');
    // The script sources the completion file given as $1, cuts the registered function's name out
    // of "complete -p" (what follows "-F ", up to the next space) and calls it. COMP_CWORD is
    // words.size() because ampelio-cli is word 0: for {"log", "--c"} the index is 2, the "--c"
    // being completed. "%%" is no placeholder for arg and reaches bash as written.
    const QString script =
        QStringLiteral("source \"$1\" && function=$(complete -p ampelio-cli) && "
                       "function=${function#*-F } && COMP_WORDS=(%1) && "
                       "COMP_CWORD=%2 && ${function%% *} && printf '%s\\n' \"${COMPREPLY[@]}\"")
            .arg(line)
            .arg(words.size());
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program's own folder goes first on PATH, so any call to ampelio-cli from the completion
    // reaches the program under test.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(AMPELIO_CLI)).path() +
                                                   QLatin1Char(':') +
                                                   environment.value(QStringLiteral("PATH")));
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(folder.path());
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral("bash"),
                QStringLiteral(SOURCE_DIR "/resources/completion/ampelio-cli")});
    QVERIFY(bash.waitForFinished(60000));
    QCOMPARE(bash.exitCode(), 0);
    // Empty lines are dropped because printf prints a lone newline when COMPREPLY is empty, which
    // must match an empty list; both sides are sorted, so only the set of completions is compared,
    // not their order.
    QStringList told = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'));
    told.removeAll(QString());
    told.sort();
    replies.sort();
    QCOMPARE(told, replies);
}

// The tests run under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliRun)
#include "tst_clirun.moc"
