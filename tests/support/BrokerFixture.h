// The Debian mosquitto broker, started by a test as an ordinary process on free ports with a
// configuration file of its own: a plain listener open to anyone, for the tests' subscriber, and
// the listener the program under test is given, plain or TLS (with an authority made by the
// test), open or with a user and password, and with TLS maybe requiring a client certificate
// signed by that authority. And the tests' own subscriber, mosquitto_sub.
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

inline sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    return address;
}

// Something listens on the loopback's port.
inline bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A TCP port of the loopback that nothing listens on just now.
inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

class BrokerFixture {
public:
    struct Access {
        bool tls = false;
        // Empty: anyone may connect.
        QString user;
        QString password;
        // TLS only: a client must show a certificate of the test's authority.
        bool clientCertificate = false;
    };

    ~BrokerFixture() { Stop(); }

    static QString Program() {
        return QStandardPaths::findExecutable(
            QStringLiteral("mosquitto"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    static bool Available() {
        return !Program().isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")).isEmpty();
    }

    // Starts the broker with its files in folder; false, with ErrorString(), when it did not.
    bool Start(const QString &folder, const Access &access) {
        m_folder = folder;
        m_access = access;
        QStringList config = {
            QStringLiteral("per_listener_settings true"), QStringLiteral("persistence false"),
            // A subscriber behind by more than the default 1,000 messages
            // would lose the rest: a backlog's rows come faster than it reads.
            QStringLiteral("max_queued_messages 0"), QStringLiteral("log_dest stderr"),
            QStringLiteral("log_type error"), QStringLiteral("log_type warning"),
            QStringLiteral("log_type notice")};
        // Started by root, the broker would take another user's rights, which cannot read the
        // test's files.
        if (const passwd *self = ::getpwuid(::getuid()))
            config << QStringLiteral("user ") + QString::fromLocal8Bit(self->pw_name);
        m_subscriberPort = FreeLoopbackPort();
        config << QStringLiteral("listener %1 127.0.0.1").arg(m_subscriberPort)
               << QStringLiteral("allow_anonymous true");
        m_loggerPort = FreeLoopbackPort();
        config << QStringLiteral("listener %1 127.0.0.1").arg(m_loggerPort);
        if (access.user.isEmpty()) {
            config << QStringLiteral("allow_anonymous true");
        } else {
            const QString passwords = Path("passwords");
            if (!Run(QStringLiteral("mosquitto_passwd"),
                     {"-c", "-b", passwords, access.user, access.password}))
                return false;
            config << QStringLiteral("allow_anonymous false")
                   << QStringLiteral("password_file ") + passwords;
        }
        if (access.tls) {
            if (!MakeAuthority())
                return false;
            config << QStringLiteral("cafile ") + CaFile()
                   << QStringLiteral("certfile ") + Path("server.crt")
                   << QStringLiteral("keyfile ") + Path("server.key");
            if (access.clientCertificate) {
                if (!MakeCertificate("client", "/CN=bench client"))
                    return false;
                config << QStringLiteral("require_certificate true");
            }
        }
        QFile file(Path("mosquitto.conf"));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(config.join(QLatin1Char('\n')).toUtf8() + '\n') < 0)
            return Fail(QStringLiteral("cannot write the configuration"));
        file.close();
        m_broker.setProcessChannelMode(QProcess::MergedChannels);
        m_broker.start(Program(), {"-c", Path("mosquitto.conf")});
        if (!m_broker.waitForStarted(30000))
            return Fail(m_broker.errorString());
        if (!QTest::qWaitFor(
                [this] {
                    return m_broker.state() == QProcess::NotRunning ||
                           (Listening(m_subscriberPort) && Listening(m_loggerPort));
                },
                60000) ||
            m_broker.state() == QProcess::NotRunning) {
            return Fail(QStringLiteral("the broker did not start: ") +
                        QString::fromUtf8(m_broker.readAll()));
        }
        return true;
    }

    void Stop() {
        if (m_broker.state() == QProcess::NotRunning)
            return;
        m_broker.terminate();
        if (!m_broker.waitForFinished(30000))
            m_broker.kill();
        m_broker.waitForFinished();
    }

    int SubscriberPort() const { return m_subscriberPort; }
    int LoggerPort() const { return m_loggerPort; }
    QString CaFile() const { return Path("ca.crt"); }
    // The client's certificate and key, when the broker requires one.
    QString ClientCertificate() const { return Path("client.crt"); }
    QString ClientKey() const { return Path("client.key"); }
    QString ErrorString() const { return m_error; }

private:
    QString Path(const char *name) const { return QDir(m_folder).filePath(QLatin1String(name)); }
    bool Fail(const QString &error) {
        m_error = error;
        return false;
    }
    bool Run(const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        return Fail(program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll()));
    }
    static QStringList NewKey() {
        return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    }
    // A test authority and the broker's certificate, for localhost and 127.0.0.1, signed by it.
    bool MakeAuthority() {
        QFile names(Path("names.ext"));
        if (!names.open(QIODevice::WriteOnly) ||
            names.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0)
            return Fail(QStringLiteral("cannot write the certificate's names"));
        names.close();
        return Run(QStringLiteral("openssl"),
                   QStringList{"req", "-x509"} + NewKey() +
                       QStringList{"-keyout", Path("ca.key"), "-out", CaFile(), "-days", "2",
                                   "-subj", "/CN=Ampelio test authority"}) &&
               MakeCertificate("server", "/CN=localhost", Path("names.ext"));
    }
    // <name>.key and <name>.crt, signed by the test authority.
    bool MakeCertificate(const char *name, const char *subject, const QString &extensions = {}) {
        const QString base = QDir(m_folder).filePath(QLatin1String(name));
        QStringList sign = {
            "x509",  "-req", "-CA", CaFile(), "-CAkey", Path("ca.key"), "-CAcreateserial",
            "-days", "2"};
        sign << "-in" << base + ".csr"
             << "-out" << base + ".crt";
        if (!extensions.isEmpty())
            sign << "-extfile" << extensions;
        return Run(QStringLiteral("openssl"),
                   QStringList{"req"} + NewKey() +
                       QStringList{"-keyout", base + ".key", "-out", base + ".csr", "-subj",
                                   QLatin1String(subject)}) &&
               Run(QStringLiteral("openssl"), sign);
    }

    QString m_folder;
    Access m_access;
    QProcess m_broker;
    int m_subscriberPort = 0;
    int m_loggerPort = 0;
    QString m_error;
};

// The tests' subscriber: mosquitto_sub on the broker's plain listener, QoS 1, every message
// with its topic (one without spaces) and its arrival time, from the moment its subscription is
// acknowledged.
class BrokerSubscriber {
public:
    // A message and when it arrived, in seconds since the epoch by the subscriber's clock.
    struct Arrival {
        double time = 0;
        QByteArray payload;
    };

    ~BrokerSubscriber() {
        m_process.kill();
        m_process.waitForFinished();
    }

    // False when it was not subscribed within the time: it is once it receives what is
    // published on PREFIX/probe, sent again until it does.
    bool Start(int port, const QString &prefix) {
        m_process.start(QStringLiteral("mosquitto_sub"),
                        {"-h", "127.0.0.1", "-p", QString::number(port), "-q", "1", "-t",
                         prefix + QStringLiteral("/#"), "-F", "%U %t %p"});
        const QString probe = prefix + QStringLiteral("/probe");
        return m_process.waitForStarted(30000) &&
               QTest::qWaitFor(
                   [&] {
                       QProcess::execute(QStringLiteral("mosquitto_pub"),
                                         {"-h", "127.0.0.1", "-p", QString::number(port), "-t",
                                          probe, "-m", "probe"});
                       return !Messages(probe).isEmpty();
                   },
                   60000);
    }

    // The payloads received on topic, in order.
    QList<QByteArray> Messages(const QString &topic) {
        QList<QByteArray> messages;
        for (const Arrival &arrival : Arrivals(topic))
            messages << arrival.payload;
        return messages;
    }

    // The messages received on topic, in order, with their arrival times.
    QList<Arrival> Arrivals(const QString &topic) {
        Take();
        return m_arrivals.value(topic.toUtf8());
    }

    // The readings received on topic, one JSON object each.
    QList<QJsonObject> Readings(const QString &topic) {
        QList<QJsonObject> readings;
        for (const QByteArray &message : Messages(topic))
            readings << QJsonDocument::fromJson(message).object();
        return readings;
    }

    // What the broker keeps on topic: its retained message, empty when none.
    static QByteArray Retained(int port, const QString &topic) {
        QProcess process;
        process.start(QStringLiteral("mosquitto_sub"),
                      {"-h", "127.0.0.1", "-p", QString::number(port), "-t", topic, "-C", "1", "-W",
                       "5", "-F", "%r %p"});
        if (!process.waitForFinished(60000))
            return {};
        const QByteArray line = process.readAllStandardOutput().trimmed();
        // Only a retained message counts.
        return line.startsWith("1 ") ? line.mid(2) : QByteArray();
    }

private:
    void Take() {
        m_pending += m_process.readAllStandardOutput();
        qsizetype lf = 0;
        while ((lf = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(lf);
            m_pending.remove(0, lf + 1);
            // The time, the topic and the payload, as the format given asks.
            const qsizetype time = line.indexOf(' ');
            const qsizetype topic = line.indexOf(' ', time + 1);
            if (topic >= 0)
                m_arrivals[line.sliced(time + 1, topic - time - 1)].append(
                    {line.left(time).toDouble(), line.sliced(topic + 1)});
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    // By topic: taken as they come, so that a long wait for many messages stays cheap.
    QHash<QByteArray, QList<Arrival>> m_arrivals;
};
