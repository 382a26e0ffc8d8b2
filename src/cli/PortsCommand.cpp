/*
 * Lists serial devices for the ports command, one line each: its path, the device it resolves to
 * when that differs, and notes. Entries come from the devices named, or from a scan when none are
 * named. Next, each Com name the user assigned is noted on the entry with the same resolved
 * device, and devices held on the session bus are added. With named devices, only those are
 * listed. Each entry then gets its holder or, when probing, what opening it found. All lines are
 * built before the first is printed.
 */
#include "cli/PortsCommand.h"

#include "Instrument1Proxy.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/DirectLink.h"
#include "common/BusNames.h"
#include "dde/ServeBusName.h"
#include "link/LinkFailure.h"
#include "link/PortAssignments.h"
#include "link/PortNames.h"
#include "link/SerialPortScanner.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace {

// A window that is alive tells its port at once.
constexpr int WindowTimeoutMs = 1000;

struct Listed {
    QString path;
    // Entries are matched by this resolved device, so two paths to one device share one entry.
    QString node; // the device behind path
    QStringList notes;
};

// Device -> who holds it, from the session bus; devices named as ServeBusName names them.
QMap<QString, QString> Holders() {
    QMap<QString, QString> holders;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no holders are known and no device is noted as held.
    if (!bus.isConnected())
        return holders;
    for (const QString &name : bus.interface()->registeredServiceNames().value()) {
        // Each serve's bus name gives the device it holds.
        if (const std::optional<QString> device = ServeBusName::DeviceOf(name))
            holders.insert(*device, QStringLiteral("held by ampelio-cli serve (%1)").arg(name));
    }
    if (bus.interface()->isServiceRegistered(BusNames::Service())) {
        // The generated proxy asks nothing more than the property: a hung window costs a second.
        OrgAmpelioInstrument1Interface window(BusNames::Service(), BusNames::ObjectPath(), bus);
        window.setTimeout(WindowTimeoutMs);
        // An empty device adds no holder.
        const QString device = window.device();
        if (!device.isEmpty())
            holders.insert(ServeBusName::ResolvedDevice(device),
                           QStringLiteral("the Ampelio window's port"));
    }
    return holders;
}

QString Probe(Console &console, Prompts &prompts, const QString &path) {
    DirectLink direct(console, prompts, path);
    // Done means an instrument answered and its identity is known; the port is then closed again.
    switch (direct.Open(true)) {
    case ExitDone: {
        const QString identity = direct.Identity();
        direct.Close();
        return QStringLiteral("a KV5270 answers: ") + identity;
    }
    // The port opened, but no instrument answered on it.
    case ExitNoInstrument:
        return QStringLiteral("no KV5270 answers");
    default:
        // Any other code is described from what the link found about the unopened port.
        return QStringLiteral("does not open: ") +
               DescribeUnopenedPort(direct.Doctor(), path, direct.Device());
    }
}

} // namespace

int RunPorts(const CliOptions &options, Console &console, Prompts &prompts) {
    QList<Listed> listed;
    const auto find = [&listed](const QString &node) {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const Listed &entry) { return entry.node == node; });
    };
    // Named devices turn off the scan, the Com-only entries and the holder-only entries.
    const bool named = !options.devices.isEmpty();
    for (const QString &path : options.devices) {
        listed.append({path, ServeBusName::ResolvedDevice(path), {}});
        // A named path that does not exist is still listed, with a note saying so.
        if (!QFileInfo::exists(path))
            listed.last().notes << QStringLiteral("no such device");
    }
    for (const SerialDevice &device : named ? QList<SerialDevice>() : SerialPortScanner().Scan()) {
        listed.append({device.path, ServeBusName::ResolvedDevice(device.devicePath), {}});
        if (!device.description.isEmpty())
            listed.last().notes << device.description;
    }
    // The names the user gave a device: scripts use them as --port.
    const PortAssignments assignments;
    // Names run from Com1 to Com plus PortCount.
    for (int number = 1; number <= PortAssignments::PortCount; ++number) {
        const QString name = QStringLiteral("Com%1").arg(number);
        const PortTarget target = ResolvePort(name, &assignments);
        // Names left at their default, or whose path does not exist, add nothing.
        if (target.source == PortTarget::Source::Default || !QFileInfo::exists(target.path))
            continue;
        const QString node = ServeBusName::ResolvedDevice(target.path);
        auto entry = find(node);
        // With named devices, a Com name only annotates an entry already listed.
        if (entry == listed.end() && named)
            continue;
        if (entry == listed.end()) {
            listed.append({target.path, node, {}});
            entry = std::prev(listed.end());
        }
        // A device assigned to several names gets each of them as a note, in number order.
        entry->notes << name;
    }
    const QMap<QString, QString> holders = Holders();
    // Held devices found neither by name nor by scan are added, with the device as both path and
    // node.
    for (auto held = holders.cbegin(); held != holders.cend() && !named; ++held) {
        if (find(held.key()) == listed.end())
            listed.append({held.key(), held.key(), {}});
    }

    // The list comes whole, once every device has been probed, so that a reader never takes
    // the first lines for all of it.
    QStringList lines;
    for (Listed &entry : listed) {
        // A held device is not probed; its holder note stands in its place.
        if (const auto held = holders.constFind(entry.node); held != holders.cend())
            entry.notes << *held;
        else if (options.probe && QFileInfo::exists(entry.path))
            entry.notes << Probe(console, prompts, entry.path);
        QString line = entry.path;
        // A line reads e.g. "path -> node: note; note", with the arrow only when the two differ.
        if (entry.node != entry.path)
            line += QStringLiteral(" -> ") + entry.node;
        if (!entry.notes.isEmpty())
            line += QStringLiteral(": ") + entry.notes.join(QStringLiteral("; "));
        lines << line;
    }
    for (const QString &line : std::as_const(lines)) {
        // The first line that cannot be printed ends the command with ExitOutputFailed.
        if (!console.Print(line)) {
            console.Complain(QStringLiteral("standard output cannot be written: ") +
                             console.OutputError());
            return ExitOutputFailed;
        }
    }
    return ExitDone;
}
