// The broker's password, from the file --mqtt-password-file names or AMPELIO_MQTT_PASSWORD:
// never from the command line, never shown.
#pragma once

#include <QByteArray>

struct CliOptions;
class Console;

// False, said on the console, when the file cannot be read.
bool ReadBrokerPassword(const CliOptions &options, Console &console, QByteArray &password);
