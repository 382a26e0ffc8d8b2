// The program's DDE source on a D-Bus bus: the topic on /KV5270 and the application on /Ampelio
// under the bus name dde.Ampelio, with the adaptors generated from the interfaces' XML.
#pragma once

#include "dde/BusOffer.h"
#include "dde/DdeApplication.h"
#include "dde/DdeItem.h"
#include "dde/DdeTopic.h"

#include <QDBusConnection>
#include <QString>

class DdeService {
public:
    explicit DdeService(DdeItem &item);
    DdeService(const DdeService &) = delete;
    DdeService &operator=(const DdeService &) = delete;

    static QString BusName() { return QStringLiteral("dde.Ampelio"); }
    static QString TopicPath() { return QStringLiteral("/KV5270"); }
    static QString ApplicationPath() { return QStringLiteral("/Ampelio"); }

    DdeTopic &Topic() { return m_topic; }
    DdeApplication &Application() { return m_application; }

    // Offers the objects and takes the bus name. On failure (no bus, the name taken) the
    // program runs on without them, and ErrorString() says why.
    bool Register(const QDBusConnection &bus);
    QString ErrorString() const { return m_offer.ErrorString(); }

    // A second start: asks the running program on the bus to bring its main window to the
    // front. False when no running program answered.
    static bool ActivateRunningInstance(const QDBusConnection &bus);

private:
    DdeTopic m_topic;
    DdeApplication m_application;
    // Declared last: the name and the objects are withdrawn before the objects go.
    BusOffer m_offer;
};
