#include "dde/ClientAccess.h"

#include "link/DdeState.h"
#include "link/RS232.h"

QString DescribeDetection(const QString &device) {
    return QStringLiteral("no instrument answers on %1 yet: it is being detected again after a "
                          "lost link")
        .arg(device);
}

ClientBusy BusyFor(bool starting, const RS232 &serial) {
    if (starting)
        return ClientBusy::Starting;
    // A series, the control panel or a measurement waiting in a message box: it keeps the port.
    return serial.ComHandle >= 0 ? ClientBusy::PortHeld : ClientBusy::No;
}

ClientCommandScope::ClientCommandScope(DdeState &dde)
    : m_dde(dde) {
    m_dde.DdeActive = -1;
}

ClientCommandScope::~ClientCommandScope() {
    m_dde.DdeActive = 0;
}
