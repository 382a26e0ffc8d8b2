/*
 * Offer registers each object on its path and then takes the bus name. Each path is recorded
 * before it is registered, so a failure partway can be undone. Any failure stores a reason in
 * m_error and withdraws everything offered so far. Withdraw gives the name back only once it was
 * taken, then unregisters every recorded path.
 */
#include "dde/BusOffer.h"

#include <QDBusConnectionInterface>

bool BusOffer::Offer(const QDBusConnection &bus, const QString &name,
                     const QList<QPair<QString, QObject *>> &objects) {
    // A second Offer first gives back whatever the previous one held, so an instance never holds
    // two names or stale paths at once.
    Withdraw();
    m_bus = bus;
    m_name = name;
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no D-Bus session bus");
        return false;
    }
    for (const auto &[path, object] : objects) {
        m_paths << path;
        if (!m_bus.registerObject(path, object, QDBusConnection::ExportAdaptors)) {
            m_error = QStringLiteral("the objects could not be offered on the bus");
            Withdraw();
            return false;
        }
    }
    // The name is not queued for: a program that cannot have it now is not the one clients
    // mean to reach.
    const auto reply =
        m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_error = QStringLiteral("the bus name %1 is taken").arg(name);
        Withdraw();
        return false;
    }
    m_named = true;
    return true;
}

void BusOffer::Withdraw() {
    // Nothing can have been registered on a bus that is not connected, so there is nothing to give
    // back.
    if (!m_bus.isConnected())
        return;
    if (m_named)
        m_bus.unregisterService(m_name);
    for (const QString &path : std::as_const(m_paths))
        m_bus.unregisterObject(path);
    m_paths.clear();
    m_named = false;
}
