#include "DdeService.h"

#include "DdeApplicationAdaptor.h"
#include "DdeTopicAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

// Long enough for a running program that is in the middle of an instrument transaction.
constexpr int ActivateTimeoutMs = 10000;

} // namespace

DdeService::DdeService(DdeItem &item)
    : m_topic(item)
    , m_bus(QString()) {
    // The adaptors belong to their objects and relay the Advise signal.
    new DdeTopicAdaptor(&m_topic);
    new DdeApplicationAdaptor(&m_application);
}

DdeService::~DdeService() {
    Unregister();
}

bool DdeService::Register(const QDBusConnection &bus) {
    Unregister();
    m_bus = bus;
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no D-Bus session bus");
        return false;
    }
    if (!m_bus.registerObject(TopicPath(), &m_topic, QDBusConnection::ExportAdaptors) ||
        !m_bus.registerObject(ApplicationPath(), &m_application, QDBusConnection::ExportAdaptors)) {
        m_error = QStringLiteral("the objects could not be offered on the bus");
        Unregister();
        return false;
    }
    // The name is not queued for: a program that cannot have it now is not the one clients
    // mean to reach.
    const auto reply =
        m_bus.interface()->registerService(BusName(), QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_error = QStringLiteral("the bus name %1 is taken").arg(BusName());
        Unregister();
        return false;
    }
    m_registered = true;
    return true;
}

void DdeService::Unregister() {
    if (!m_bus.isConnected())
        return;
    if (m_registered)
        m_bus.unregisterService(BusName());
    m_bus.unregisterObject(TopicPath());
    m_bus.unregisterObject(ApplicationPath());
    m_registered = false;
}

bool DdeService::ActivateRunningInstance(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(BusName(), ApplicationPath(),
                                                       QStringLiteral("dde.Application"),
                                                       QStringLiteral("Activate"));
    call.setAutoStartService(false);
    return QDBusConnection(bus).call(call, QDBus::Block, ActivateTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}
