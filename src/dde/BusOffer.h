// A bus name taken on a D-Bus connection together with the objects served under it: taken at
// once or not at all (no queueing, no replacement), and given back with the objects.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class BusOffer {
public:
    BusOffer() = default;
    ~BusOffer() { Withdraw(); }
    BusOffer(const BusOffer &) = delete;
    BusOffer &operator=(const BusOffer &) = delete;

    // Registers each object (with its adaptors) on its path, then takes the name. On failure
    // nothing stays offered, and ErrorString() says why.
    bool Offer(const QDBusConnection &bus, const QString &name,
               const QList<QPair<QString, QObject *>> &objects);
    QString ErrorString() const { return m_error; }
    void Withdraw();

private:
    QDBusConnection m_bus{QString()};
    QString m_name;
    QStringList m_paths;
    bool m_named = false;
    QString m_error;
};
