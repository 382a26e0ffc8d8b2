#include "dde/DdeTopic.h"

#include <QDBusMessage>

DdeTopic::DdeTopic(DdeItem &item, QObject *parent)
    : QObject(parent)
    , m_item(item) {}

bool DdeTopic::KnownItem(const QString &item) {
    if (item == ItemName())
        return true;
    sendErrorReply(QStringLiteral("dde.Error.UnknownItem"),
                   QStringLiteral("The topic KV5270 has one item, ZoneDDE."));
    return false;
}

void DdeTopic::Poke(const QString &item, const QString &text) {
    if (KnownItem(item))
        m_item.PokeDdeItem(text);
}

QString DdeTopic::Request(const QString &item) {
    return KnownItem(item) ? m_item.DdeItemText() : QString();
}

QString DdeTopic::PokeRequest(const QString &item, const QString &text) {
    if (!KnownItem(item))
        return QString();
    // The command is carried out before the poke returns, so no other client's command can
    // come between it and the text read here.
    m_item.PokeDdeItem(text);
    return m_item.DdeItemText();
}

void DdeTopic::ItemTextChanged(const QString &text) {
    emit Advise(ItemName(), text);
}
