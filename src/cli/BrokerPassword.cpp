/*
 * Takes the broker's password from the named file's first line, or from the environment when no
 * file is named.
 */
#include "cli/BrokerPassword.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "common/PlainFile.h"

namespace {

// A password is one short line.
constexpr qint64 MaxPasswordBytes = 4096;

} // namespace

bool ReadBrokerPassword(const CliOptions &options, Console &console, QByteArray &password) {
    if (options.mqttPasswordFile.isEmpty()) {
        password = qgetenv("AMPELIO_MQTT_PASSWORD");
        return true;
    }
    const auto text = ReadSmallFile(options.mqttPasswordFile, MaxPasswordBytes);
    if (!text) {
        console.Complain(QStringLiteral("--mqtt-password-file: %1 cannot be read")
                             .arg(options.mqttPasswordFile));
        return false;
    }
    // Keeps what comes before the first newline; with no newline, indexOf gives -1 and left keeps
    // the whole text. A carriage return from a CRLF line is then dropped.
    password = text->left(text->indexOf('\n'));
    if (password.endsWith('\r'))
        password.chop(1);
    return true;
}
