// A D-Bus client of the program's DDE topic, on a connection of its own so that its calls cross
// the bus. Calls are asynchronous and the event loop runs while they wait: the program under
// test handles them on this same thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QTest>
#include <QVariantList>

class DdeClient {
public:
    explicit DdeClient(const QString &name = QStringLiteral("dde-client"))
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~DdeClient() { QDBusConnection::disconnectFromBus(m_name); }
    DdeClient(const DdeClient &) = delete;
    DdeClient &operator=(const DdeClient &) = delete;

    QDBusConnection &Bus() { return m_bus; }

    // Sends a call of the topic (or of the application on /Ampelio) without waiting.
    QDBusPendingCall Send(const QString &method, const QVariantList &arguments,
                          const QString &path = QStringLiteral("/KV5270"),
                          const QString &interface = QStringLiteral("dde.Topic")) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("dde.Ampelio"), path, interface, method);
        call.setArguments(arguments);
        return m_bus.asyncCall(call, CallTimeoutMs);
    }

    // The answer to a call, the D-Bus error included; the event loop runs meanwhile.
    static QDBusMessage Wait(const QDBusPendingCall &pending) {
        // A call still unanswered at the deadline gives an invalid message, which no check takes
        // for a reply.
        [[maybe_unused]] const bool finished =
            QTest::qWaitFor([&] { return pending.isFinished(); }, CallTimeoutMs);
        return pending.reply();
    }

    QDBusMessage Call(const QString &method, const QVariantList &arguments) {
        return Wait(Send(method, arguments));
    }

    // The item's text after the poked command, or the error's name.
    QString PokeRequest(const QString &text) {
        return Text(Call(QStringLiteral("PokeRequest"), {QStringLiteral("ZoneDDE"), text}));
    }
    QString Request() { return Text(Call(QStringLiteral("Request"), {QStringLiteral("ZoneDDE")})); }

    static QString Text(const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            return reply.errorName();
        return reply.arguments().value(0).toString();
    }

    static constexpr int CallTimeoutMs = 60000;

private:
    QString m_name;
    QDBusConnection m_bus;
};
