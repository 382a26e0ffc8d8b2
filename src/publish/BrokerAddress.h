// Where the readings go: the broker named by an mqtt:// or mqtts:// address, the topics' prefix
// and the credentials, the password never taken from the address itself.
#pragma once

#include <QByteArray>
#include <QString>

struct BrokerSettings {
    QString host;
    int port = 0;
    bool tls = false;
    // The topics are PREFIX/reading and PREFIX/status.
    QString prefix;
    // TLS: the authority that signed the broker's certificate (the system's when empty), and
    // the client's own certificate and key.
    QString caFile;
    QString certFile;
    QString keyFile;
    QString user;
    QByteArray password;

    // The address without credentials, as messages and the position file show it.
    QString Address() const;
    QString ReadingTopic() const { return prefix + QStringLiteral("/reading"); }
    QString StatusTopic() const { return prefix + QStringLiteral("/status"); }
};

// The prefix when the address names none: the host and the port's device, as
// "ampelio/benchpc/ttyUSB0".
QString DefaultTopicPrefix(const QString &device);

// Fills host, port, tls, prefix (empty when the address has no path: the default is the
// device's, known once the port is) and user (when the address names one) from url; returns why
// it is refused, empty when it is not. An address holding a password is refused: command lines
// are seen by every user of the machine.
QString ParseBrokerAddress(const QString &url, BrokerSettings &settings);
