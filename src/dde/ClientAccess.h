// What the DDE item and the typed interface both do around a client's command that needs the
// port: refuse it while the program starts or while the program's own work holds the port, and
// keep message boxes away while it runs.
#pragma once

#include <QString>

struct DdeState;
class RS232;

// Detecting: a headless service detects the instrument again after a lost link.
enum class ClientBusy { No, Starting, PortHeld, Detecting };

// Starting comes first: until start-up has finished, nothing the program holds is looked at.
ClientBusy BusyFor(bool starting, const RS232 &serial);

// Why a client's command is refused while the instrument on device is being detected again.
QString DescribeDetection(const QString &device);

// Raises DdeActive for its lifetime, however the command ends: failures reach the client
// instead of a message box.
class ClientCommandScope {
public:
    explicit ClientCommandScope(DdeState &dde);
    ~ClientCommandScope();
    ClientCommandScope(const ClientCommandScope &) = delete;
    ClientCommandScope &operator=(const ClientCommandScope &) = delete;

private:
    DdeState &m_dde;
};
