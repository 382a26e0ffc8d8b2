// The names of the window's typed interface on the session bus and of the errors it answers
// with: the window offers them, the command line calls them.
#pragma once

#include <QString>

namespace BusNames {

// The bus name is the desktop application ID.
inline QString Service() {
    return QStringLiteral("org.ampelio.Ampelio");
}
inline QString ObjectPath() {
    return QStringLiteral("/org/ampelio/Ampelio");
}

// The program's own errors; the standard ones are QDBusError's.
inline QString Error(const char *name) {
    return QStringLiteral("org.ampelio.Error.") + QLatin1String(name);
}
inline QString PortBusyError() {
    return Error("PortBusy");
}
inline QString PortUnavailableError() {
    return Error("PortUnavailable");
}
inline QString NoInstrumentError() {
    return Error("NoInstrument");
}
inline QString TimeoutError() {
    return Error("Timeout");
}
inline QString NotAReadingError() {
    return Error("NotAReading");
}
inline QString SeriesRunningError() {
    return Error("SeriesRunning");
}

} // namespace BusNames
