// Takes the rows of recordings to an MQTT broker, QoS 1, on a thread of its own: the logging
// thread only says that a row was written and never waits on the network. The recordings are
// the outbox: rows are read back from them after the position the broker acknowledged, so a
// broker outage, a cut network or a killed logger loses nothing; they go in order with their
// own times while new rows keep coming. PREFIX/status is kept by the broker: "online" while
// connected, "offline" at the end and, as the connection's will, when it is lost.
#pragma once

#include "publish/BrokerAddress.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class BrokerPublisher {
public:
    // tell says a change of the connection's state, once per change; called on the
    // publisher's thread.
    BrokerPublisher(const BrokerSettings &settings, std::function<void(const QString &)> tell);
    ~BrokerPublisher();
    BrokerPublisher(const BrokerPublisher &) = delete;
    BrokerPublisher &operator=(const BrokerPublisher &) = delete;

    // Starts publishing the recordings' rows in order: each is left for the next once it is
    // all acknowledged and a later one is there.
    void Start(const QStringList &recordings);
    // A row was written to the last recording; never waits.
    void RowWritten();
    // Rows go on in recording, once the ones before it are all acknowledged.
    void Follow(const QString &recording);
    // Publishes what the recordings still hold for up to grace while the broker takes it, says
    // "offline" and disconnects; the rest stays for the next run. Only a broker that has the
    // connection request is waited for: a connect still under way is given up within 2 s.
    void Finish(std::chrono::milliseconds grace);

    // Rows the broker has acknowledged in this run.
    qint64 Acknowledged() const;
    // The broker has acknowledged every row the recordings hold, as last looked.
    bool Drained() const;

private:
    // What the thread shares with the logging thread; the thread keeps it alive, also when it is
    // left behind in a name lookup, which cannot be interrupted.
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    // Not a QThread, which must be waited for: a name lookup that does not end soon (a name
    // server that never answers) is left behind at the end.
    std::thread m_thread;
};
