#include "publish/BrokerPublisher.h"

#include "publish/OutboxFile.h"
#include "publish/ReadingJson.h"
#include "publish/RetryDelay.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <mosquitto.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rows sent and not yet acknowledged, at most: enough to keep a local broker busy.
constexpr int Window = 200;
constexpr int QoS = 1;
constexpr int KeepAliveSeconds = 30;
// How often the position is written while rows are acknowledged: a run killed in between
// publishes the rows since again, which the consumers drop as repeats.
constexpr auto PositionEvery = std::chrono::seconds(1);
// How long the end waits for the broker to take "offline".
constexpr auto OfflineGrace = std::chrono::seconds(3);
// How long the end waits for a connection under way (the name looked up, each of its
// addresses tried, the TLS handshake), which the library cannot interrupt: a broker that
// answers at all answers sooner.
constexpr auto ConnectGrace = std::chrono::seconds(2);
// Where Debian keeps the authorities the system trusts, for a client certificate given
// without an authority of its own.
const char *const SystemAuthorities = "/etc/ssl/certs";

const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");

void InitialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QByteArray Bytes(const QString &text) {
    return text.toUtf8();
}

// The connection did not reach the host.
bool NotReached(int error) {
    switch (error) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

// One connection to the broker and what its callbacks reported, all on the publisher's thread.
class Connection {
public:
    explicit Connection(const BrokerSettings &settings)
        : m_settings(settings) {}
    ~Connection() { Close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Connects: looks the name up and tries its addresses in turn until one takes the
    // connection, and the TLS handshake; why it failed, empty when the broker has the
    // connection request.
    QString Open();
    void Close() {
        if (m_mosquitto)
            mosquitto_destroy(m_mosquitto);
        m_mosquitto = nullptr;
        m_accepted = false;
    }
    void Disconnect() {
        if (m_mosquitto)
            mosquitto_disconnect(m_mosquitto);
        Close();
    }
    bool IsOpen() const { return m_mosquitto; }
    bool Accepted() const { return m_accepted; }
    // The broker's refusal of the connection request, empty when none came.
    QString Refusal() const { return m_refusal; }
    // The message id, or -1 when it could not be sent (the connection is going).
    int Publish(const QString &topic, const QByteArray &message, bool retain);
    // Reads and writes what the socket allows, waiting up to timeout for it or for wake to be
    // readable; why the connection was lost, empty while it holds.
    QString Serve(int wake, std::chrono::milliseconds timeout);
    // Message ids acknowledged since the last call.
    std::deque<int> TakeAcknowledged() { return std::exchange(m_acknowledged, {}); }

private:
    static void Connected(mosquitto *, void *self, int code);
    static void Published(mosquitto *, void *self, int mid);
    QString Failure(int code) const;

    const BrokerSettings &m_settings;
    mosquitto *m_mosquitto = nullptr;
    bool m_accepted = false;
    QString m_refusal;
    std::deque<int> m_acknowledged;
};

QString Connection::Failure(int code) const {
    // With TLS 1.3 the broker checks the client's certificate after the handshake has ended for
    // the client, and closes the connection before it answers the request: whichever read or
    // write meets that first fails, as a protocol error, a reset or a lost connection.
    if (m_settings.tls && !m_accepted && code != MOSQ_ERR_EAI && code != MOSQ_ERR_KEEPALIVE &&
        !(code == MOSQ_ERR_ERRNO && NotReached(errno)))
        code = MOSQ_ERR_TLS;
    switch (code) {
    case MOSQ_ERR_EAI:
        return QStringLiteral("unknown host %1").arg(m_settings.host);
    case MOSQ_ERR_ERRNO:
        return QString::fromLocal8Bit(std::strerror(errno));
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QStringLiteral("TLS failed: the broker's certificate could not be verified for "
                              "this host name, or the broker refused the client's certificate "
                              "or the lack of one");
    case MOSQ_ERR_CONN_LOST:
        return QStringLiteral("the connection was lost");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the broker stopped answering");
    default:
        return QString::fromUtf8(mosquitto_strerror(code));
    }
}

QString Connection::Open() {
    Close();
    m_refusal.clear();
    m_mosquitto = mosquitto_new(nullptr, true, this);
    if (!m_mosquitto)
        return QString::fromLocal8Bit(std::strerror(errno));
    mosquitto_int_option(m_mosquitto, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(m_mosquitto, Window);
    mosquitto_connect_callback_set(m_mosquitto, &Connection::Connected);
    mosquitto_publish_callback_set(m_mosquitto, &Connection::Published);
    const QByteArray status = Bytes(m_settings.StatusTopic());
    mosquitto_will_set(m_mosquitto, status.constData(), int(Offline.size()), Offline.constData(),
                       QoS, true);
    if (!m_settings.user.isEmpty() || !m_settings.password.isEmpty()) {
        mosquitto_username_pw_set(m_mosquitto, Bytes(m_settings.user).constData(),
                                  m_settings.password.isEmpty() ? nullptr
                                                                : m_settings.password.constData());
    }
    if (m_settings.tls) {
        const QByteArray ca = QFile::encodeName(m_settings.caFile);
        const QByteArray cert = QFile::encodeName(m_settings.certFile);
        const QByteArray key = QFile::encodeName(m_settings.keyFile);
        int set = MOSQ_ERR_SUCCESS;
        if (ca.isEmpty() && cert.isEmpty())
            set = mosquitto_int_option(m_mosquitto, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        else
            set = mosquitto_tls_set(m_mosquitto, ca.isEmpty() ? nullptr : ca.constData(),
                                    ca.isEmpty() ? SystemAuthorities : nullptr,
                                    cert.isEmpty() ? nullptr : cert.constData(),
                                    key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (set != MOSQ_ERR_SUCCESS) {
            Close();
            return QStringLiteral("the TLS files cannot be used: %1")
                .arg(QString::fromUtf8(mosquitto_strerror(set)));
        }
    }
    errno = 0;
    // Blocking, so that an address that refuses or cannot be reached gives way to the name's
    // next one (a name with an IPv6 address where the broker listens on IPv4 only); the end
    // does not wait for it long (ConnectGrace).
    const int code = mosquitto_connect(m_mosquitto, Bytes(m_settings.host).constData(),
                                       m_settings.port, KeepAliveSeconds);
    if (code == MOSQ_ERR_SUCCESS)
        return QString();
    const QString failure = Failure(code);
    Close();
    return failure;
}

void Connection::Connected(mosquitto *, void *self, int code) {
    auto *connection = static_cast<Connection *>(self);
    switch (code) {
    case 0:
        connection->m_accepted = true;
        return;
    case 4:
        connection->m_refusal = QStringLiteral("not authorised: the user name or password is "
                                               "wrong");
        return;
    case 5:
        connection->m_refusal = QStringLiteral("not authorised");
        return;
    default:
        connection->m_refusal = QString::fromUtf8(mosquitto_connack_string(code));
    }
}

void Connection::Published(mosquitto *, void *self, int mid) {
    static_cast<Connection *>(self)->m_acknowledged.push_back(mid);
}

int Connection::Publish(const QString &topic, const QByteArray &message, bool retain) {
    int mid = -1;
    const int code = mosquitto_publish(m_mosquitto, &mid, Bytes(topic).constData(),
                                       int(message.size()), message.constData(), QoS, retain);
    return code == MOSQ_ERR_SUCCESS ? mid : -1;
}

QString Connection::Serve(int wake, std::chrono::milliseconds timeout) {
    pollfd watched[2] = {{wake, POLLIN, 0}, {mosquitto_socket(m_mosquitto), POLLIN, 0}};
    if (mosquitto_want_write(m_mosquitto))
        watched[1].events |= POLLOUT;
    if (::poll(watched, 2, int(timeout.count())) < 0 && errno != EINTR)
        return QString::fromLocal8Bit(std::strerror(errno));
    int code = MOSQ_ERR_SUCCESS;
    if (watched[1].revents & (POLLIN | POLLERR | POLLHUP))
        code = mosquitto_loop_read(m_mosquitto, 1);
    if (code == MOSQ_ERR_SUCCESS && (watched[1].revents & POLLOUT))
        code = mosquitto_loop_write(m_mosquitto, 1);
    if (code == MOSQ_ERR_SUCCESS)
        code = mosquitto_loop_misc(m_mosquitto);
    // A refused connection request fails the read too: the broker's reason says more.
    if (!m_refusal.isEmpty())
        return m_refusal;
    return code == MOSQ_ERR_SUCCESS ? QString() : Failure(code);
}

// A row sent: its message id and where the position goes once it is acknowledged.
struct Sent {
    int mid = -1;
    qint64 line = 0;
    qint64 end = 0;
    bool acknowledged = false;
};

void DrainWake(int wake) {
    quint64 count = 0;
    while (::read(wake, &count, sizeof count) > 0) {
    }
}

} // namespace

struct BrokerPublisher::Shared {
    Shared(const BrokerSettings &brokerSettings, std::function<void(const QString &)> tellWith)
        : settings(brokerSettings)
        , tell(std::move(tellWith))
        , wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Shared() {
        if (wake >= 0)
            ::close(wake);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    void Wake() const {
        const quint64 one = 1;
        // A full counter wakes the thread as well.
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }
    void Run();

    const BrokerSettings settings;
    const std::function<void(const QString &)> tell;
    const int wake; // an eventfd that wakes the thread
    std::mutex mutex;
    std::condition_variable done;
    QStringList pending; // recordings not handed to the thread yet
    bool finishing = false;
    bool finished = false;
    // In the library's connect, which cannot be interrupted.
    bool connecting = false;
    // Left behind in a connect: nothing more is said or sent.
    bool abandoned = false;
    Clock::time_point finishBy;
    std::atomic<qint64> acknowledged{0};
    std::atomic<bool> drained{false};
};

BrokerPublisher::BrokerPublisher(const BrokerSettings &settings,
                                 std::function<void(const QString &)> tell)
    : m_shared(std::make_shared<Shared>(settings, std::move(tell))) {
    InitialiseLibraryOnce();
}

BrokerPublisher::~BrokerPublisher() {
    Finish(std::chrono::milliseconds(0));
}

qint64 BrokerPublisher::Acknowledged() const {
    return m_shared->acknowledged;
}

bool BrokerPublisher::Drained() const {
    return m_shared->drained;
}

void BrokerPublisher::Start(const QStringList &recordings) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending = recordings;
    }
    m_thread = std::thread([shared = m_shared] { shared->Run(); });
}

void BrokerPublisher::RowWritten() {
    m_shared->Wake();
}

void BrokerPublisher::Follow(const QString &recording) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending << recording;
    }
    m_shared->Wake();
}

void BrokerPublisher::Finish(std::chrono::milliseconds grace) {
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->finishing = true;
    m_shared->finishBy = Clock::now() + grace;
    m_shared->Wake();
    // The thread ends by itself within the grace and the time to say "offline", but for a
    // connect, which cannot be interrupted: one that does not end soon is left behind.
    for (;;) {
        m_shared->done.wait(lock, [this] { return m_shared->finished || m_shared->connecting; });
        if (m_shared->finished)
            break;
        if (!m_shared->done.wait_for(lock, ConnectGrace,
                                     [this] { return !m_shared->connecting; })) {
            m_shared->abandoned = true;
            lock.unlock();
            m_thread.detach();
            return;
        }
    }
    lock.unlock();
    m_thread.join();
}

void BrokerPublisher::Shared::Run() {
    std::deque<std::unique_ptr<OutboxFile>> outboxes;
    std::deque<Sent> sent;
    Connection connection(settings);
    const QString broker = settings.Address();
    QString told;
    const auto say = [&](const QString &text) {
        if (text != told) {
            std::lock_guard lock(mutex);
            if (!abandoned)
                tell(text);
        }
        told = text;
    };
    const QString connected = QStringLiteral("the broker at %1 takes the readings").arg(broker);
    RetryDelay retry;
    Clock::time_point nextAttempt = Clock::now();
    Clock::time_point positionSaved = Clock::now();
    bool attempted = false;

    const auto savePosition = [&] {
        QString error;
        if (!outboxes.empty() && !outboxes.front()->SavePosition(error))
            say(QStringLiteral("cannot keep the published position of %1: %2")
                    .arg(outboxes.front()->Path(), error));
        positionSaved = Clock::now();
    };
    const auto lose = [&](const QString &why) {
        say(QStringLiteral("the broker at %1: %2; the readings wait in their file and go once "
                           "it takes them")
                .arg(broker, why));
        connection.Close();
        sent.clear();
        if (!outboxes.empty())
            outboxes.front()->Rewind();
        savePosition();
        nextAttempt = Clock::now() + retry.Failed();
    };

    for (;;) {
        bool finishing = false;
        Clock::time_point finishBy;
        {
            std::lock_guard lock(mutex);
            for (const QString &recording : std::as_const(pending))
                outboxes.push_back(std::make_unique<OutboxFile>(recording, broker));
            pending.clear();
            finishing = this->finishing;
            finishBy = this->finishBy;
        }
        const Clock::time_point now = Clock::now();
        // At the end a broker that has the connection request is waited for, for the grace; one
        // out of reach is not, its rows staying in their file for the next run.
        if (finishing && (now >= finishBy || (attempted && !connection.IsOpen())))
            break;

        if (!connection.IsOpen() && now >= nextAttempt) {
            attempted = true;
            {
                std::lock_guard lock(mutex);
                connecting = true;
                done.notify_all();
            }
            const QString failure = connection.Open();
            {
                std::lock_guard lock(mutex);
                connecting = false;
                done.notify_all();
                // The end came during the connect and went on without it: nothing more is
                // written, said or sent.
                if (abandoned)
                    return;
            }
            if (!failure.isEmpty())
                lose(failure);
        }

        // Rows go while the window has room; a recording all acknowledged gives way to the
        // next one.
        bool idle = false;
        while (connection.Accepted() && !outboxes.empty() && sent.size() < size_t(Window)) {
            OutboxFile &outbox = *outboxes.front();
            const std::optional<OutboxFile::Row> row = outbox.Next();
            if (!row) {
                if (outboxes.size() > 1 && sent.empty()) {
                    savePosition();
                    outboxes.pop_front();
                    continue;
                }
                idle = sent.empty();
                break;
            }
            QJsonObject message = LogRowObject(row->reading);
            message.insert(QStringLiteral("run"), outbox.Run());
            const int mid =
                connection.Publish(settings.ReadingTopic(),
                                   QJsonDocument(message).toJson(QJsonDocument::Compact), false);
            if (mid < 0)
                break;
            sent.push_back({mid, row->line, row->end, false});
        }
        drained = idle;
        if (finishing && idle)
            break;

        auto timeout = std::chrono::milliseconds(1000);
        if (finishing)
            timeout = std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            finishBy - Clock::now()) +
                                            std::chrono::milliseconds(1));
        if (!connection.IsOpen()) {
            timeout = std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            nextAttempt - Clock::now()));
            pollfd woken{wake, POLLIN, 0};
            ::poll(&woken, 1, int(std::max<qint64>(timeout.count(), 0)));
            DrainWake(wake);
            continue;
        }
        const bool wasAccepted = connection.Accepted();
        const QString failure = connection.Serve(wake, timeout);
        DrainWake(wake);
        if (!failure.isEmpty()) {
            lose(failure);
            continue;
        }
        if (connection.Accepted() && !wasAccepted) {
            retry.Succeeded();
            if (!told.isEmpty())
                say(connected);
            told = connected;
            connection.Publish(settings.StatusTopic(), Online, true);
        }
        for (const int mid : connection.TakeAcknowledged()) {
            for (Sent &row : sent) {
                if (row.mid == mid)
                    row.acknowledged = true;
            }
        }
        while (!sent.empty() && sent.front().acknowledged) {
            outboxes.front()->Acknowledge(sent.front().line, sent.front().end);
            sent.pop_front();
            ++acknowledged;
        }
        if (Clock::now() - positionSaved >= PositionEvery)
            savePosition();
    }
    savePosition();

    if (connection.Accepted()) {
        const int mid = connection.Publish(settings.StatusTopic(), Offline, true);
        const Clock::time_point giveUp = Clock::now() + OfflineGrace;
        bool taken = false;
        while (mid >= 0 && !taken && Clock::now() < giveUp) {
            if (!connection.Serve(wake, std::chrono::milliseconds(100)).isEmpty())
                break;
            for (const int acknowledged : connection.TakeAcknowledged())
                taken = taken || acknowledged == mid;
        }
    }
    connection.Disconnect();
    std::lock_guard lock(mutex);
    finished = true;
    done.notify_all();
}
