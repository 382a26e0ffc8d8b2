// A client's command that needs the instrument, as the D-Bus item and the typed interface carry
// it out: the status area cleared, the chosen port opened and the instrument detected (with
// their status lines), the work done on the open port, then the port closed and "Ready"
// printed. The caller has raised DdeActive, so no message box shows on the way.
#pragma once

#include <functional>

class Protocol;
class RS232;
class StatusSink;

// ListFull: a measurement had no room in the window's list.
enum class ClientSessionOutcome { Done, PortUnavailable, NoInstrument, Failed, ListFull };

// work runs while the port is open and returns false when its transaction failed. After
// PortUnavailable or NoInstrument the port is closed and nothing more is printed.
ClientSessionOutcome RunClientSession(StatusSink &status, Protocol &protocol, RS232 &serial,
                                      const std::function<bool()> &work);
