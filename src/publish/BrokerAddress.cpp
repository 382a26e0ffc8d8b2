/*
 * Converts between MQTT broker addresses and BrokerSettings. ParseBrokerAddress checks the URL
 * step by step and returns the first refusal, filling fields as each check passes. Address formats
 * the settings back into a URL without credentials. DefaultTopicPrefix builds a prefix from the
 * machine name and the device's file name, each made into a single topic level.
 */
#include "publish/BrokerAddress.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

namespace {

constexpr int PlainPort = 1883;
constexpr int TlsPort = 8883;

// A topic level of a name found on the machine: the wildcards and the level separator of MQTT
// would change what the topic means.
QString TopicLevel(QString name) {
    // Each '+', '#' and '/' becomes '_', so "a/b" gives "a_b". An empty name becomes "_", which
    // keeps the level from being empty.
    for (const QChar wildcard : {QLatin1Char('+'), QLatin1Char('#'), QLatin1Char('/')})
        name.replace(wildcard, QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

} // namespace

QString BrokerSettings::Address() const {
    // The first arg fills %1 and %2, the next %3 (the port) and the last %4 (the prefix).
    return QStringLiteral("%1://%2:%3/%4")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), host)
        .arg(port)
        .arg(prefix);
}

QString DefaultTopicPrefix(const QString &device) {
    return QStringLiteral("ampelio/%1/%2")
        .arg(TopicLevel(QSysInfo::machineHostName()), TopicLevel(QFileInfo(device).fileName()));
}

QString ParseBrokerAddress(const QString &url, BrokerSettings &settings) {
    // In StrictMode a malformed URL makes isValid false instead of being corrected.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!address.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")))
        return QStringLiteral("--mqtt takes mqtt://HOST[:PORT]/PREFIX or mqtts://...");
    if (!address.password().isEmpty())
        return QStringLiteral("--mqtt: the address holds a password, which every user of the "
                              "machine can read on a command line; give it in "
                              "--mqtt-password-file or AMPELIO_MQTT_PASSWORD instead");
    if (address.host().isEmpty())
        return QStringLiteral("--mqtt: the address names no host");
    if (address.hasQuery() || address.hasFragment())
        return QStringLiteral("--mqtt: the address takes no query and no fragment");
    settings.tls = scheme == QLatin1String("mqtts");
    settings.host = address.host();
    // With no port in the URL, the default is used: 8883 for mqtts, 1883 for mqtt.
    settings.port = address.port(settings.tls ? TlsPort : PlainPort);
    QString prefix = address.path();
    while (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')))
        return QStringLiteral("--mqtt: a topic takes no + and no #");
    settings.prefix = prefix;
    // A user already in settings stays unless the address names one.
    if (!address.userName().isEmpty())
        settings.user = address.userName();
    return QString();
}
