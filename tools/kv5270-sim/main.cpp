// kv5270-sim: a KV5270 multimeter on a pseudo-terminal, for trying the program without the
// instrument, for demonstrations and for tests.
#include "Kv5270Simulator.h"
#include "common/TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>

// Turns the options into simulator settings, opens the optional log files, starts serving, prints
// the terminal's path and runs the event loop until a termination signal or a hang-up on demand.
// Bad option values end the program with code 2, through the help text. Files or a terminal that
// cannot be opened end it with code 1, and a normal end returns 0.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // A request to end that comes before the event loop runs waits for it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, &app, &QCoreApplication::quit);
    QCoreApplication::setApplicationName(QStringLiteral("kv5270-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated KV5270 multimeter on a pseudo-terminal. Prints the terminal's path alone "
        "on the first line of standard output, then serves until SIGTERM, SIGINT or SIGHUP "
        "(or until it hangs up on demand)."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Make a symbolic link to the terminal at <path>."),
                                  QStringLiteral("path"));
    const QCommandLineOption noPacing(QStringLiteral("no-pacing"),
                                      QStringLiteral("Move bytes at once, not at 4800 baud."));
    const QCommandLineOption noReply(QStringLiteral("no-reply"),
                                     QStringLiteral("Record commands but never answer."));
    const QCommandLineOption noDc1(QStringLiteral("no-dc1"),
                                   QStringLiteral("End replies without the DC1 character."));
    const QCommandLineOption identity(QStringLiteral("identity"),
                                      QStringLiteral("Answer \"I?\" with <text>."),
                                      QStringLiteral("text"));
    const QCommandLineOption noisy(
        QStringLiteral("noisy"),
        QStringLiteral("Put control characters and CR LF inside every reply."));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"),
                                    QStringLiteral("Wait <ms> milliseconds before each reply."),
                                    QStringLiteral("ms"));
    const QCommandLineOption hangupAfter(
        QStringLiteral("hangup-after"),
        QStringLiteral("Answer <n> commands, then hang up halfway through the next reply."),
        QStringLiteral("n"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Append each command line received to <file>, after its time in seconds "
                       "since the start."),
        QStringLiteral("file"));
    const QCommandLineOption steady(
        QStringLiteral("steady"),
        QStringLiteral("Give each function's input exactly, without the slow drift and noise."));
    const QCommandLineOption counting(
        QStringLiteral("counting"),
        QStringLiteral("Answer the n-th \"S?\" with the reading n.000 V, so that every number "
                       "tells which query it answers."));
    const QCommandLineOption faultSeed(
        QStringLiteral("fault-seed"),
        QStringLiteral("Answer as a hostile instrument: replies late (past the time-out, by up "
                       "to a fifth of it), twice, with an extra DC1, split with pauses, after "
                       "another command's answer, or garbage, from a random schedule seeded with "
                       "<n>."),
        QStringLiteral("n"));
    const QCommandLineOption faultPercent(
        QStringLiteral("fault-percent"),
        QStringLiteral("With --fault-seed: the chance of a fault per reply (default 20)."),
        QStringLiteral("percent"), QStringLiteral("20"));
    const QCommandLineOption faultTimeout(
        QStringLiteral("fault-timeout-ms"),
        QStringLiteral("With --fault-seed: the reply time-out that late replies miss "
                       "(default 5000)."),
        QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption faultKinds(
        QStringLiteral("faults"),
        QStringLiteral(
            "With --fault-seed: only these kinds of fault, comma-separated: late, twice, "
            "extra-dc1, split, foreign, garbage (default all)."),
        QStringLiteral("kinds"));
    const QCommandLineOption replies(
        QStringLiteral("replies"),
        QStringLiteral("Append each reply to <file> as it goes out: its command, its fault and "
                       "its text, separated by tabs."),
        QStringLiteral("file"));
    parser.addOptions({link, noPacing, noReply, noDc1, identity, noisy, lateMs, hangupAfter, log,
                       steady, counting, faultSeed, faultPercent, faultTimeout, faultKinds,
                       replies});
    // Handles --help and unknown options itself and exits there, so every option read below is one
    // the parser knows.
    parser.process(app);

    Kv5270Simulator simulator;
    // Every setting is made before Start, so the first command the serving thread receives already
    // sees all of them.
    simulator.SetPacing(!parser.isSet(noPacing));
    simulator.SetReplying(!parser.isSet(noReply));
    simulator.SetDc1(!parser.isSet(noDc1));
    simulator.SetNoisy(parser.isSet(noisy));
    simulator.SetWandering(!parser.isSet(steady));
    if (parser.isSet(identity))
        simulator.SetIdentity(parser.value(identity));
    // Each toInt call sets ok again, so a non-number given to --late-ms or --hangup-after stops
    // the program with code 2. A --hangup-after of -1 means the simulator never hangs up.
    bool ok = true;
    if (parser.isSet(lateMs)) {
        simulator.SetReplyDelayMs(parser.value(lateMs).toInt(&ok));
        if (!ok)
            parser.showHelp(2);
    }
    if (parser.isSet(hangupAfter)) {
        simulator.SetHangupAfter(parser.value(hangupAfter).toInt(&ok));
        if (!ok)
            parser.showHelp(2);
    }
    simulator.SetCountingReadings(parser.isSet(counting));
    if (parser.isSet(faultSeed)) {
        // --fault-percent and --fault-timeout-ms have defaults, so value() gives "20" and "5000"
        // when they are absent. With only --fault-seed 7, about one reply in five gets a fault,
        // and late ones come 5001 to 6000 ms after the request.
        bool seedOk = false, percentOk = false, timeoutOk = false;
        const quint32 seed = parser.value(faultSeed).toUInt(&seedOk);
        const int percent = parser.value(faultPercent).toInt(&percentOk);
        const int timeoutMs = parser.value(faultTimeout).toInt(&timeoutOk);
        if (!seedOk || !percentOk || !timeoutOk || percent < 0 || percent > 100 || timeoutMs < 1)
            parser.showHelp(2);
        simulator.SetFaultSchedule(seed, percent, timeoutMs);
        // --faults is read only together with --fault-seed. FaultsNamed gives nothing for an
        // unknown name ("late,slow") or an empty list, and it never accepts "none", because its
        // search starts at Late.
        if (parser.isSet(faultKinds)) {
            const std::optional<QList<ReplyFault>> kinds = FaultsNamed(parser.value(faultKinds));
            if (!kinds)
                parser.showHelp(2);
            simulator.SetFaultKinds(*kinds);
        }
    }

    // Built even when --log is absent; the empty name is then never opened. The observer below
    // holds it by reference and runs on the serving thread, so the Stop at the end must come
    // before the file leaves scope.
    QFile logFile(parser.value(log));
    if (parser.isSet(log)) {
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "kv5270-sim: cannot open %s\n", qPrintable(logFile.fileName()));
            return 1;
        }
        // Times are counted from this moment, which is before the terminal exists. A command's
        // time is when its CR would have arrived at 4800 baud, so with pacing on a log line reads
        // like "1.234567 S?".
        const auto started = std::chrono::steady_clock::now();
        simulator.SetCommandObserver([&logFile, started](const ReceivedCommand &command) {
            const double seconds = std::chrono::duration<double>(command.time - started).count();
            logFile.write(QByteArray::number(seconds, 'f', 6) + ' ' + command.line + '\n');
            logFile.flush();
        });
    }

    QFile repliesFile(parser.value(replies));
    if (parser.isSet(replies)) {
        if (!repliesFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "kv5270-sim: cannot open %s\n",
                         qPrintable(repliesFile.fileName()));
            return 1;
        }
        // One line per reply, written on the serving thread before the reply's first byte goes
        // out. With --counting, the first query gives "S?", a tab, "none", a tab and "1.000 V",
        // and a fault shows by its name in the middle field.
        simulator.SetReplyObserver([&repliesFile](const SentReply &reply) {
            repliesFile.write(reply.command + '\t' + FaultName(reply.fault).toLatin1() + '\t' +
                              reply.text.toLatin1() + '\n');
            repliesFile.flush();
        });
    }

    // The serving thread keeps the signals blocked, so that they never cut its waits short.
    const sigset_t requests = TerminationSignals::Set();
    // The serving thread is created inside Start and takes the calling thread's signal mask, so
    // blocking the signals only around this call keeps them away from it. Unblocking afterwards
    // leaves the main thread to receive them for TerminationSignals.
    pthread_sigmask(SIG_BLOCK, &requests, nullptr);
    const bool started = simulator.Start(parser.value(link));
    pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
    if (!started) {
        std::fprintf(stderr, "kv5270-sim: %s\n", qPrintable(simulator.ErrorString()));
        return 1;
    }
    // A reader waits for this first line. Standard output to a pipe is fully buffered, so without
    // the flush the path could stay unsent.
    std::printf("%s\n", qPrintable(simulator.TerminalPath()));
    std::fflush(stdout);

    // A hang-up on demand happens on the serving thread: looked at five times a second.
    QTimer hangUp;
    // Leaving the loop this way takes the same path as a signal: exec returns and Stop runs.
    QObject::connect(&hangUp, &QTimer::timeout, &app, [&] {
        if (simulator.HasHungUp())
            QCoreApplication::quit();
    });
    hangUp.start(200);
    QCoreApplication::exec();
    // Ends the serving thread, and with it the calls to the observers, while logFile and
    // repliesFile still exist. It then closes the terminal.
    simulator.Stop();
    return 0;
}
