// The command line's arguments: the command, its argument and options, checked before anything
// is opened.
#pragma once

#include "publish/BrokerAddress.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CliOptions {
    enum class Command { Read, Send, State, Identify, Log, Serve, Ports, Publish };

    Command command = Command::Read;
    QString port = QStringLiteral("Com1");
    QString instrumentCommand; // send's CMD
    bool json = false;
    // log
    double intervalSeconds = 1.0;
    // serve: logs at the interval while it serves.
    bool serveLogs = false;
    std::optional<qint64> count;
    std::optional<double> durationSeconds;
    QString csvPath; // "-" for standard output; empty for none
    std::optional<double> maximum;
    std::optional<double> minimum;
    bool keepGoing = false;
    // ports
    bool probe = false;
    QStringList devices; // none: every device found
    // every command
    bool quiet = false; // standard error tells errors only
    bool trace = false; // and the bytes on the serial line

    // log --mqtt: the broker the readings go to (none when empty); its password is read from
    // mqttPasswordFile or AMPELIO_MQTT_PASSWORD when the log starts.
    std::optional<BrokerSettings> broker;
    QString mqttPasswordFile;
    // publish: the recordings, and whether the last is followed as it grows.
    QStringList publishFiles;
    bool follow = false;
};

// What the arguments ask for: options to run, a text to print and end with (help, version), or
// a usage error.
struct ParsedCommandLine {
    std::optional<CliOptions> options;
    QString output;     // --help, --version: printed on standard output, exit 0
    QString usageError; // printed on standard error, exit 64
};

ParsedCommandLine ParseCommandLine(const QStringList &arguments);
