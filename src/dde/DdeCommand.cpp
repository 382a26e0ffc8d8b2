#include "dde/DdeCommand.h"

#include "common/LeadingBlanks.h"
#include "dde/ClientSession.h"
#include "link/CommandLine.h"
#include "link/Windows1252.h"

#include <algorithm>

namespace {

const QString ModelName = QStringLiteral("KV5270");
const QChar Blank = QLatin1Char(' ');

// Letter by letter, and only into a character the line can carry: full Unicode rules would send
// "ß" as "SS" and turn the micro sign into a Greek capital that no command line holds.
QString UpperCaseForTheLine(const QString &text) {
    QString upper = text;
    for (QChar &c : upper) {
        const QChar capital = c.toUpper();
        if (Windows1252::HasCode(capital))
            c = capital;
    }
    return upper;
}

} // namespace

DdeCommand::DdeCommand(DdeItem &item, StatusSink &status, WindowServices &window,
                       Protocol &protocol, RS232 &serial, Acquisition &acquisition, DdeState &dde)
    : m_item(item)
    , m_status(status)
    , m_window(window)
    , m_protocol(protocol)
    , m_serial(serial)
    , m_acquisition(acquisition)
    , m_dde(dde) {}

QString DdeCommand::Normalized(const QString &poked) {
    // Tabs and line ends are part of the command: only the space is a blank here.
    qsizetype end = poked.size();
    while (end > 0 && poked.at(end - 1) == Blank)
        --end;
    return UpperCaseForTheLine(WithoutLeadingBlanks(poked.left(end)));
}

void DdeCommand::HandleDdeCommand() {
    const ClientBusy busy = BusyFor(m_starting, m_serial);
    if (busy == ClientBusy::Starting) {
        Reply(QStringLiteral("ERR 02"));
        return;
    }
    const QString text = Normalized(m_item.DdeItemText());
    const ClientCommandScope command(m_dde);
    Carry(text, busy);
}

void DdeCommand::Carry(const QString &text, ClientBusy busy) {
    if (!text.startsWith(ModelName)) {
        Reply(QStringLiteral("ERR 01"));
        return;
    }
    const QString command = WithoutLeadingBlanks(text.mid(ModelName.size()));
    // The port's holder keeps it, and its status lines and the outcome of its detection stay
    // as they are.
    if (busy == ClientBusy::PortHeld) {
        Reply(QStringLiteral("ERR 02"));
        return;
    }
    if (command == QStringLiteral("S?")) {
        m_acquisition.OneShotMeasure();
        return;
    }
    // Refused before anything, the identity query included, goes out.
    if (!FitsCommandLine(command)) {
        Reply(QStringLiteral("ERR 03"));
        return;
    }

    // The reply goes into the item before the port closes and "Ready" is printed.
    const ClientSessionOutcome outcome = RunClientSession(m_status, m_protocol, m_serial, [&] {
        QString reply;
        const bool replied = m_protocol.Transact(command, reply) == 1;
        if (!replied)
            Reply(QStringLiteral("ERR 03"));
        else
            Reply(reply.isEmpty() ? QStringLiteral(" ") : reply);
        return replied;
    });
    if (outcome == ClientSessionOutcome::PortUnavailable ||
        outcome == ClientSessionOutcome::NoInstrument)
        Reply(QStringLiteral("ERR 02"));
}
