#include "cli/WindowLink.h"

#include "Instrument1Proxy.h"
#include "cli/Console.h"
#include "common/BusNames.h"
#include "dde/ServeBusName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace {

// Opening, detection and a reading each may take their whole time-out.
constexpr int CallTimeoutMs = 60000;
// A window that is alive tells its port at once; a hung one holds no command up for long.
constexpr int DeviceTimeoutMs = 1000;

QString CanonicalOrAsGiven(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

bool SameDevice(const QString &first, const QString &second) {
    return CanonicalOrAsGiven(first) == CanonicalOrAsGiven(second);
}

WindowLink::WindowLink(Console &console)
    : m_console(console) {}

WindowLink::~WindowLink() = default;

bool WindowLink::Serves(const QString &device) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    m_window = std::make_unique<OrgAmpelioInstrument1Interface>(BusNames::Service(),
                                                                BusNames::ObjectPath(), bus);
    // No window on the bus, or one that does not answer: the port is opened directly, where
    // its lock refuses it if the window holds it.
    if (!m_window->isValid())
        return false;
    m_window->setTimeout(DeviceTimeoutMs);
    const QString windowDevice = m_window->device();
    m_window->setTimeout(CallTimeoutMs);
    if (const QDBusError error = m_window->lastError();
        error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
        m_console.Complain(QStringLiteral("the running window does not answer (%1); the port is "
                                          "opened directly")
                               .arg(error.message()));
        return false;
    }
    return !windowDevice.isEmpty() && SameDevice(windowDevice, device);
}

bool WindowLink::Reaches(const QString &device) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = ServeBusName::ForDevice(device);
    if (!bus.isConnected() || name.isEmpty() || !bus.interface()->isServiceRegistered(name))
        return Serves(device);
    // The name is the device's: no need to ask which one it serves.
    m_window = std::make_unique<OrgAmpelioInstrument1Interface>(name, BusNames::ObjectPath(), bus);
    m_window->setTimeout(CallTimeoutMs);
    m_holder = QStringLiteral("the serve of %1").arg(device);
    return true;
}

int WindowLink::Measure(RecordedReading &reading) {
    QString unit;
    QString text;
    bool overload = false;
    QString time;
    const QDBusReply<double> value = m_window->Measure(unit, text, overload, time);
    if (!value.isValid())
        return Failed(value.error());
    reading = RecordedReading();
    reading.time = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!overload)
        reading.value = value.value();
    reading.unit = unit;
    reading.reading = text;
    return ExitDone;
}

int WindowLink::Send(const QString &command, QString &reply) {
    // The window takes readings through Measure only; the reply is the reading as sent.
    if (command == QLatin1String("S?")) {
        RecordedReading reading;
        const int code = Measure(reading);
        reply = reading.reading;
        return code;
    }
    const QDBusReply<QString> answer = m_window->Send(command);
    if (!answer.isValid())
        return Failed(answer.error());
    reply = answer.value();
    return ExitDone;
}

int WindowLink::ReadState(InstrumentCodes &codes) {
    const QDBusReply<QVariantMap> answer = m_window->State();
    if (!answer.isValid())
        return Failed(answer.error());
    const QVariantMap state = answer.value();
    codes.FunctionCode = qint16(state.value(QStringLiteral("function")).toInt());
    codes.ModeCode = qint16(state.value(QStringLiteral("mode")).toInt());
    codes.BeepCode = qint16(state.value(QStringLiteral("beep")).toInt());
    codes.RangeCode = qint16(state.value(QStringLiteral("range")).toInt());
    codes.DisplayCode = qint16(state.value(QStringLiteral("display")).toInt());
    return ExitDone;
}

int WindowLink::Failed(const QDBusError &error) {
    m_console.Complain(m_holder + QStringLiteral(": ") + error.message());
    const QString name = error.name();
    if (name == BusNames::NoInstrumentError())
        return ExitNoInstrument;
    if (name == BusNames::TimeoutError())
        return ExitLinkLost;
    if (name == BusNames::NotAReadingError())
        return ExitReplyUnusable;
    if (error.type() == QDBusError::InvalidArgs)
        return ExitBadUsage;
    // The port busy or not opened there, a full list, a window that did not answer: the port
    // was not to be had.
    return ExitPortNotOpened;
}
