/*
 * Turns the program's arguments into a ParsedCommandLine. Qt's parser reads every option first;
 * then the command word is looked up and given its positional arguments, and each option is
 * checked against the commands it serves before its value is converted. The first problem found
 * ends parsing with a usage error, so a result whose options are empty carries either that error
 * or the help or version text. The log options also belong to serve once it is given --interval,
 * and the broker's file and user options count only with --mqtt.
 */
#include "cli/CliOptions.h"

#include "cli/Duration.h"
#include "link/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Printed by --help between the usage line and the option and argument lists that the parser
// builds from the declarations below.
const QString Description = QStringLiteral(
    "Reads a KV5270 bench multimeter through a serial port, without a display.\n"
    "\n"
    "Commands:\n"
    "  read                 one reading\n"
    "  send CMD             one instrument command (at most 29 characters, no control\n"
    "                       characters); prints the reply\n"
    "  state                the five front-panel state codes with their names\n"
    "  identify             the instrument's reply to the identity query\n"
    "  log                  readings at a steady pace until --count or --duration is reached,\n"
    "                       or until SIGINT, SIGTERM or SIGHUP (the reading under way is\n"
    "                       written first); slots missed while it was held up (a suspended\n"
    "                       laptop) are skipped, and counted on standard error at the end\n"
    "  serve                holds the port and serves the instrument on the session bus until\n"
    "                       SIGINT, SIGTERM or SIGHUP: org.ampelio.Instrument1 and\n"
    "                       org.ampelio.Series1 on /org/ampelio/Ampelio, under the bus name\n"
    "                       org.ampelio.Serve. and the device's path escaped (see the manual);\n"
    "                       with --interval, it also logs as log does while it serves, a\n"
    "                       client's series replacing the pace until it ends\n"
    "  ports [DEVICE...]    the serial devices (stable by-id names first), or those named, and\n"
    "                       which of them the window or a serve holds; with --probe, which\n"
    "                       answer as a KV5270\n"
    "  publish FILE...      with --mqtt: the recordings' rows on the broker as log --mqtt\n"
    "                       publishes them, each file with its own FILE.published position,\n"
    "                       until the broker has them all; with --follow, the last file's\n"
    "                       rows as it grows, until SIGINT, SIGTERM or SIGHUP\n"
    "\n"
    "When a serve holds the device, read, send, state and identify go through it, between the\n"
    "readings of its series, with no new detection. When the Ampelio window runs and its port\n"
    "list names the same device, they go through the window (the reading shows in its list);\n"
    "log and serve refuse that port.\n"
    "A window that does not answer within a second is passed by: the port is opened directly.\n"
    "\n"
    "Exit codes: 0 done; 2 the port did not open (or the window uses it); 3 no instrument\n"
    "detected; 4 the instrument stopped answering or the link was lost; 5 the output could not\n"
    "be written (a pipe's reader stalled, another program writes the CSV file, its numbering is\n"
    "used up); 6 the instrument's reply could not be used (read: a reply that is no reading,\n"
    "printed as it came; send: a reply beginning with \"ERR\"); 64 bad usage.\n"
    "\n"
    "serve ends with 0 when a signal ends it; at its start with 2 (the port did not open, or\n"
    "a serve or the window holds it), 3, 5 (no session bus, or its --csv cannot be written) or\n"
    "64; with --interval, also as a log ends: 0 once its count (the readings of clients' series\n"
    "counting) or duration is reached, 4 when a reading fails (without --keep-going), 5 when a\n"
    "row cannot be written. ports ends with 0, 5 or 64.");

// Reads a threshold in the C locale, so "0.5" works in every locale. Surrounding spaces are
// trimmed, and text that is not a number, or is infinite or NaN, gives an empty result.
std::optional<double> Number(const QString &text) {
    // Scripts write numbers with a dot, whatever the user's locale.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Each failed check returns through usage(); the only other exits are help, version, and the
// filled options at the two ends below.
ParsedCommandLine ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    // Lets options follow the command, as in "log --count 5 --csv out.csv".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // parse() only records it; the help text goes back to the caller in output, to be printed with
    // exit 0.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("The port: Com1 to Com4 (AMPELIO_COM1.. and your assignments apply) or a "
                       "device path. Default: Com1."),
        QStringLiteral("P"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("read, state, log: one JSON object a line."));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral(
            "log, serve: time between readings, 0 for back to back. Default: 1 (second)."),
        QStringLiteral("S"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("log, serve: stop after N readings."),
                                   QStringLiteral("N"));
    const QCommandLineOption duration(
        QStringLiteral("duration"),
        QStringLiteral("log, serve: stop after S: seconds, or with units (90m, "
                       "8h, 1h30m, 2d)."),
        QStringLiteral("S"));
    const QCommandLineOption csv(
        QStringLiteral("csv"),
        QStringLiteral("log, serve: also write the readings to FILE in the "
                       "recordings' CSV format, each line on the disk before the next reading; "
                       "an existing file of that format is appended to, its numbering and "
                       "seconds going on; one writer at a time. \"-\" (log): CSV on standard "
                       "output instead. A pipe gets the rows as its reader takes them: the log "
                       "waits for a reader and keeps up to a megabyte of rows for a slow one."),
        QStringLiteral("FILE"));
    const QCommandLineOption maximum(
        QStringLiteral("max"), QStringLiteral("log, serve: mark readings at or above V with +."),
        QStringLiteral("V"));
    const QCommandLineOption minimum(
        QStringLiteral("min"), QStringLiteral("log, serve: mark readings at or below V with -."),
        QStringLiteral("V"));
    const QCommandLineOption keepGoing(
        QStringLiteral("keep-going"),
        QStringLiteral("log, serve: after a failed reading, write it as a line with the "
                       "error, open the port again (waiting for the adapter) and go on; "
                       "without it, a failed reading ends the log with 4."));
    // serve, ports
    const QCommandLineOption probe(
        QStringLiteral("probe"),
        QStringLiteral("ports: open each device no program holds and ask which answer as a "
                       "KV5270."));
    // Every option is registered whatever the command, so parse() accepts them all; which command
    // may use which is checked once the command is known.
    parser.addOptions({help, version, port, json, interval, count, duration, csv, maximum, minimum,
                       keepGoing, probe});
    // What a command tells on standard error besides its errors: every command.
    const QCommandLineOption quiet(
        QStringLiteral("quiet"),
        QStringLiteral("Errors only on standard error, for journals: no progress or status "
                       "lines, no summary at the end."));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Every byte sent to and received from the instrument, on standard error, "
                       "with its time in milliseconds since the start; control characters "
                       "escaped. For every command that opens the port."));
    parser.addOptions({quiet, trace});

    // The broker's options.
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("log, serve, publish: publish every reading to the MQTT "
                       "broker at URL, "
                       "mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX (TLS), QoS 1, "
                       "on PREFIX/reading as the JSON object of --json with \"run\"; "
                       "PREFIX/status is \"online\" or \"offline\", kept by the broker. "
                       "Default PREFIX: ampelio/HOST/DEVICE. The CSV file is the outbox "
                       "(without --csv, a journal of a file a day in $XDG_STATE_HOME/ampelio): "
                       "rows the broker did not acknowledge go when it takes them again, also "
                       "after a restart; FILE.published keeps how far it did."),
        QStringLiteral("URL"));
    const QCommandLineOption mqttCaFile(
        QStringLiteral("mqtt-cafile"),
        QStringLiteral("log, publish: with mqtts, the authority that signed the broker's "
                       "certificate (PEM); "
                       "default: the system's."),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttCert(
        QStringLiteral("mqtt-cert"),
        QStringLiteral("log, publish: with mqtts, the client's certificate (PEM)."),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttKey(
        QStringLiteral("mqtt-key"),
        QStringLiteral("log, publish: with mqtts, the client's key (PEM)."),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttUser(QStringLiteral("mqtt-user"),
                                      QStringLiteral("log, publish: the broker's user name."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption mqttPasswordFile(
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("log, publish: the broker's password, the first line of FILE (else "
                       "AMPELIO_MQTT_PASSWORD; never on the command line)."),
        QStringLiteral("FILE"));
    const QCommandLineOption follow(
        QStringLiteral("follow"),
        QStringLiteral("publish: go on with the last file's rows as it grows, until stopped."));
    // --follow stays out of the broker list, so the broker checks below pass it by; its own check
    // follows them.
    parser.addOption(follow);
    // One list serves the registration, the check against the command and the check against
    // --mqtt, so the six broker options are treated alike in all three.
    const QList<const QCommandLineOption *> brokerOptions = {
        &mqtt, &mqttCaFile, &mqttCert, &mqttKey, &mqttUser, &mqttPasswordFile};
    for (const QCommandLineOption *option : brokerOptions)
        parser.addOption(*option);
    // Only described in the help text; the parser does not count positional arguments, and the
    // code below checks them per command.
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("read, send CMD, state, identify, log, serve, ports [DEVICE...] or "
                       "publish FILE...."));

    ParsedCommandLine parsed;
    // Stores the error and returns a copy of parsed. options is assigned only on the two
    // successful exits, so every early return carries empty options.
    const auto usage = [&parsed](const QString &error) {
        parsed.usageError = error;
        return parsed;
    };
    // Fails on an unknown option or an option missing its value; the parser's own text becomes the
    // usage error.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Checked before the command, so --help works alone and wins over every error below; given
    // both --help and --version, help is shown.
    if (parser.isSet(help)) {
        parsed.output = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return parsed;
    }

    CliOptions options;
    QStringList positional = parser.positionalArguments();
    // Only options, as in "--port Com2" alone, give this error.
    if (positional.isEmpty())
        return usage(QStringLiteral(
            "a command is needed: read, send, state, identify, log, serve or ports"));
    // The first positional argument names the command; what remains are its own arguments.
    const QString name = positional.takeFirst();
    static const QList<QPair<QString, CliOptions::Command>> commands = {
        {QStringLiteral("read"), CliOptions::Command::Read},
        {QStringLiteral("send"), CliOptions::Command::Send},
        {QStringLiteral("state"), CliOptions::Command::State},
        {QStringLiteral("identify"), CliOptions::Command::Identify},
        {QStringLiteral("log"), CliOptions::Command::Log},
        {QStringLiteral("serve"), CliOptions::Command::Serve},
        {QStringLiteral("ports"), CliOptions::Command::Ports},
        {QStringLiteral("publish"), CliOptions::Command::Publish}};
    // An exact, case-sensitive match: "Read" or "rea" is an unknown command.
    const auto known = std::find_if(commands.cbegin(), commands.cend(),
                                    [&](const auto &command) { return command.first == name; });
    if (known == commands.cend())
        return usage(QStringLiteral("unknown command \"%1\"").arg(name));
    options.command = known->second;

    if (options.command == CliOptions::Command::Send) {
        // Exactly one argument, so a command with spaces must be quoted into one; both "send"
        // alone and "send A B" are refused.
        if (positional.size() != 1)
            return usage(QStringLiteral("send takes one command"));
        options.instrumentCommand = positional.takeFirst();
        // An empty result means the command is accepted; otherwise its text becomes the usage
        // error.
        const QString refusal = ScriptCommandRefusal(options.instrumentCommand);
        if (!refusal.isEmpty())
            return usage(refusal);
    }
    // ports: the devices to list, all of them when none is named.
    if (options.command == CliOptions::Command::Ports)
        options.devices = std::exchange(positional, {});
    if (options.command == CliOptions::Command::Publish) {
        if (positional.isEmpty())
            return usage(QStringLiteral("publish takes the recordings to publish"));
        options.publishFiles = std::exchange(positional, {});
    }
    // By now send, ports and publish have emptied the list, so anything left is a stray argument,
    // for instance "read 5".
    if (!positional.isEmpty())
        return usage(QStringLiteral("%1 takes no argument").arg(name));

    // When the option is unset, the default Com1 stays; when it is set to an empty value, as in
    // "--port=", it is refused.
    if (parser.isSet(port)) {
        options.port = parser.value(port);
        if (options.port.isEmpty())
            return usage(QStringLiteral("--port needs a port"));
    }
    options.json = parser.isSet(json);
    // serve, ports
    const bool ports = options.command == CliOptions::Command::Ports;
    // Tested with isSet, not with the stored value, so even "--port Com1" is refused for ports.
    if (ports && parser.isSet(port))
        return usage(QStringLiteral("ports lists every port: it takes no --port"));
    if (parser.isSet(probe) && !ports)
        return usage(QStringLiteral("--probe is for ports"));
    options.probe = parser.isSet(probe);
    // quiet, trace
    options.quiet = parser.isSet(quiet);
    options.trace = parser.isSet(trace);
    // ports touches a device only when probing, so --trace alone would have no bytes to show.
    if (options.trace && ports && !options.probe)
        return usage(QStringLiteral("--trace is for commands that open the port: ports opens "
                                    "them only with --probe"));

    const bool serving = options.command == CliOptions::Command::Serve;
    // serve logs as log does, with the same options, when it is given a pace.
    options.serveLogs = serving && parser.isSet(interval);
    const bool logging = options.command == CliOptions::Command::Log || options.serveLogs;
    const bool publishing = options.command == CliOptions::Command::Publish;
    // --json is left for read, state and log; serve is refused even with --interval.
    if (options.json && (options.command == CliOptions::Command::Send ||
                         options.command == CliOptions::Command::Identify ||
                         options.command == CliOptions::Command::Serve || ports ||
                         options.command == CliOptions::Command::Publish))
        return usage(QStringLiteral("--json is for read, state and log"));
    // Each log option set on a command that does not log is refused by its first name, for example
    // "--count is for log"; serve without --interval is told to add it. --interval itself cannot
    // fail here for serve, because setting it makes serve log.
    for (const QCommandLineOption *logOption :
         {&interval, &count, &duration, &csv, &maximum, &minimum, &keepGoing}) {
        if (!logging && parser.isSet(*logOption))
            return usage(
                serving ? QStringLiteral("--%1 is for serve with --interval")
                              .arg(logOption->names().constFirst())
                        : QStringLiteral("--%1 is for log").arg(logOption->names().constFirst()));
    }
    // The broker options pass for log, a logging serve and publish. --mqtt is among them, so "read
    // --mqtt URL" is refused here.
    for (const QCommandLineOption *brokerOption : brokerOptions) {
        if (!logging && !publishing && parser.isSet(*brokerOption))
            return usage(serving ? QStringLiteral("--%1 is for serve with --interval")
                                       .arg(brokerOption->names().constFirst())
                                 : QStringLiteral("--%1 is for log and publish")
                                       .arg(brokerOption->names().constFirst()));
    }
    if (!publishing && parser.isSet(follow))
        return usage(QStringLiteral("--follow is for publish"));
    // After these two checks, --follow is set only with publish, and publish always has --mqtt.
    if (publishing && !parser.isSet(mqtt))
        return usage(QStringLiteral("publish needs --mqtt"));
    options.follow = parser.isSet(follow);
    // Commands that neither log nor publish end here. The interval, count, thresholds, CSV and
    // broker fields keep their defaults, since the checks above refused those options when set.
    if (!logging && !publishing) {
        parsed.options = options;
        return parsed;
    }

    // Any duration that ParseDuration accepts, 0 included for back-to-back readings; its error
    // text is appended to the message.
    if (parser.isSet(interval)) {
        const ParsedDuration seconds = ParseDuration(parser.value(interval));
        if (!seconds.seconds)
            return usage(QStringLiteral("--interval takes a duration, 0 or more: ") +
                         seconds.error);
        options.intervalSeconds = *seconds.seconds;
    }
    // A log gets one stopping rule at most; giving both is refused.
    if (parser.isSet(count) && parser.isSet(duration))
        return usage(QStringLiteral("--count and --duration do not go together"));
    if (parser.isSet(count)) {
        bool ok = false;
        // A whole number in base 10; "0", "-3", "2.5" and "10x" all fail the check below.
        const qint64 readings = parser.value(count).toLongLong(&ok);
        if (!ok || readings < 1)
            return usage(QStringLiteral("--count takes a number of readings, 1 or more"));
        options.count = readings;
    }
    if (parser.isSet(duration)) {
        const ParsedDuration seconds = ParseDuration(parser.value(duration));
        if (!seconds.seconds)
            return usage(QStringLiteral("--duration takes a duration, more than 0: ") +
                         seconds.error);
        // Unlike --interval, a duration of 0 parses but is refused, so "--duration 0" gets this
        // shorter message.
        if (*seconds.seconds <= 0)
            return usage(QStringLiteral("--duration takes a duration, more than 0"));
        options.durationSeconds = seconds.seconds;
    }
    // Each pair joins an option to the field it fills, so --max and --min share one parse and one
    // message, for example "--max takes a number" for "--max high".
    for (const auto &[option, threshold] :
         {std::pair{&maximum, &options.maximum}, std::pair{&minimum, &options.minimum}}) {
        if (!parser.isSet(*option))
            continue;
        *threshold = Number(parser.value(*option));
        if (!*threshold)
            return usage(QStringLiteral("--%1 takes a number").arg(option->names().constFirst()));
    }
    // An unset option gives an empty value, which means no CSV; only an explicitly empty one, as
    // in "--csv=", is refused.
    options.csvPath = parser.value(csv);
    if (parser.isSet(csv) && options.csvPath.isEmpty())
        return usage(QStringLiteral("--csv needs a file, or - for standard output"));
    if (options.json && options.csvPath == QLatin1String("-"))
        return usage(QStringLiteral("--json and --csv - would both write standard output"));
    // serve's standard output is its bus name.
    if (serving && options.csvPath == QLatin1String("-"))
        return usage(QStringLiteral("serve writes its bus name on standard output: --csv needs "
                                    "a file"));
    options.keepGoing = parser.isSet(keepGoing);

    // The broker's options.
    if (parser.isSet(mqtt)) {
        BrokerSettings broker;
        // Fills the settings from the URL and returns a refusal text, which is empty when the URL
        // is accepted.
        const QString refusal = ParseBrokerAddress(parser.value(mqtt), broker);
        if (!refusal.isEmpty())
            return usage(refusal);
        for (const auto &[option, file] :
             {std::pair{&mqttCaFile, &broker.caFile}, std::pair{&mqttCert, &broker.certFile},
              std::pair{&mqttKey, &broker.keyFile}}) {
            if (!parser.isSet(*option))
                continue;
            if (!broker.tls)
                return usage(
                    QStringLiteral("--%1 is for mqtts://").arg(option->names().constFirst()));
            *file = parser.value(*option);
            if (!QFileInfo(*file).isReadable())
                return usage(QStringLiteral("--%1: %2 cannot be read")
                                 .arg(option->names().constFirst(), *file));
        }
        // A CA file may stand alone, but a certificate without its key, or a key without its
        // certificate, is refused.
        if (broker.certFile.isEmpty() != broker.keyFile.isEmpty())
            return usage(QStringLiteral("--mqtt-cert and --mqtt-key go together"));
        if (parser.isSet(mqttUser))
            broker.user = parser.value(mqttUser);
        // Only the path is kept; unlike the TLS files it is not checked here. ReadBrokerPassword
        // reads it later, or reads the environment when the path is empty.
        options.mqttPasswordFile = parser.value(mqttPasswordFile);
        options.broker = broker;
    } else {
        // Reached by log and a logging serve without --mqtt, since publish was required to have
        // it; any broker option here is refused as needing --mqtt.
        for (const QCommandLineOption *option : brokerOptions) {
            if (parser.isSet(*option))
                return usage(
                    QStringLiteral("--%1 is for --mqtt").arg(option->names().constFirst()));
        }
    }
    // Only log, a logging serve and publish reach this point, with every value checked.
    parsed.options = options;
    return parsed;
}
