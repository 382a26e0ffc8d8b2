#include "dde/DdeService.h"

#include "DdeApplicationAdaptor.h"
#include "DdeTopicAdaptor.h"

#include <QDBusMessage>

namespace {

// Long enough for a running program that is in the middle of an instrument transaction.
constexpr int ActivateTimeoutMs = 10000;

} // namespace

DdeService::DdeService(DdeItem &item)
    : m_topic(item) {
    // The adaptors belong to their objects and relay the Advise signal.
    new DdeTopicAdaptor(&m_topic);
    new DdeApplicationAdaptor(&m_application);
}

bool DdeService::Register(const QDBusConnection &bus) {
    return m_offer.Offer(bus, BusName(),
                         {{TopicPath(), &m_topic}, {ApplicationPath(), &m_application}});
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
