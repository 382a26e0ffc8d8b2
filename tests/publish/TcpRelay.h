// A TCP relay on the loopback between the program and the broker, the network a test can cut:
// Cut() drops every connection and listens no more, Mend() listens again on the same port.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class TcpRelay : public QObject {
public:
    explicit TcpRelay(quint16 target)
        : m_target(target) {
        connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::Pair);
    }

    // Listens on a free port, or again on the one it had; false when it cannot.
    bool Mend() {
        if (!m_server.isListening() && !m_server.listen(QHostAddress::LocalHost, m_port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    void Cut() {
        m_server.close();
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }
    quint16 Port() const { return m_port; }

private:
    void Pair() {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *broker = new QTcpSocket(client);
            const auto forward = [](QTcpSocket *from, QTcpSocket *to) {
                connect(from, &QTcpSocket::readyRead, to, [from, to] {
                    if (to->state() == QAbstractSocket::ConnectedState)
                        to->write(from->readAll());
                });
            };
            forward(client, broker);
            forward(broker, client);
            // What the client sent before the broker answered goes once it does.
            connect(broker, &QTcpSocket::connected, client,
                    [client, broker] { broker->write(client->readAll()); });
            connect(client, &QTcpSocket::disconnected, broker, &QTcpSocket::disconnectFromHost);
            connect(broker, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            broker->connectToHost(QHostAddress::LocalHost, m_target);
            m_sockets << client << broker;
        }
    }

    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};
