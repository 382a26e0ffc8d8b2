// The topic "KV5270" on the session bus: clients poke commands into the item ZoneDDE, request its
// text and are advised of each new text. Calls run on the GUI thread like any other event.
#pragma once

#include "dde/DdeItem.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

class DdeTopic : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit DdeTopic(DdeItem &item, QObject *parent = nullptr);

    static QString ItemName() { return QStringLiteral("ZoneDDE"); }

public slots:
    void Poke(const QString &item, const QString &text);
    QString Request(const QString &item);
    QString PokeRequest(const QString &item, const QString &text);
    // The item holds a new text: advise the clients.
    void ItemTextChanged(const QString &text);

signals:
    void Advise(const QString &item, const QString &text);

private:
    // False, with the D-Bus error sent to the caller, for any item but ZoneDDE.
    bool KnownItem(const QString &item);

    DdeItem &m_item;
};
