/*
 * Lists the serial devices present, in three passes over folders given at construction. The by-id
 * links come first, each resolved to its device node and given a readable name. Then come the
 * ttyUSB and ttyACM nodes, and last the ttyS nodes whose sysfs type is not 0. A set of canonical
 * node paths keeps a device reached through a by-id link from being listed again as a plain node.
 * Each pass is sorted naturally, so ttyUSB2 precedes ttyUSB10.
 */
#include "link/SerialPortScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// ttyUSB2 comes before ttyUSB10: names compare by their text, then by their trailing number.
bool NaturalLess(const QString &left, const QString &right) {
    // The lazy prefix leaves every trailing digit to the second group: "ttyUSB10" gives "ttyUSB"
    // and "10"; a name without digits gives an empty number, read as 0.
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)([0-9]*)$"));
    const auto a = trailingNumber.match(left);
    const auto b = trailingNumber.match(right);
    if (a.captured(1) != b.captured(1))
        return a.captured(1) < b.captured(1);
    return a.captured(2).toULongLong() < b.captured(2).toULongLong();
}

QStringList SortedEntries(const QString &folder, const QStringList &patterns,
                          QDir::Filters filters) {
    // QDir::System is added because device nodes are not regular files, and Files alone would not
    // list them.
    QStringList names = QDir(folder).entryList(patterns, filters | QDir::System);
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" -> "FTDI FT232R USB UART A50285BI"
QString ReadableName(const QString &byIdName) {
    static const QRegularExpression bus(QStringLiteral("^(usb|pci|platform)-"));
    static const QRegularExpression interface(QStringLiteral("-if[0-9]+(-port[0-9]+)?$"));
    QString name = byIdName;
    // The bus prefix and interface suffix go, underscores become blanks, and simplified collapses
    // runs of blanks.
    name.remove(bus);
    name.remove(interface);
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name.simplified();
}

} // namespace

SerialPortScanner::SerialPortScanner(const QString &byIdFolder, const QString &deviceFolder,
                                     const QString &ttyClassFolder)
    : m_byIdFolder(byIdFolder)
    , m_deviceFolder(deviceFolder)
    , m_ttyClassFolder(ttyClassFolder) {}

QList<SerialDevice> SerialPortScanner::Scan() const {
    QList<SerialDevice> devices;
    QSet<QString> listed; // device nodes already shown under a stable name

    for (const QString &name :
         SortedEntries(m_byIdFolder, {}, QDir::Files | QDir::NoDotAndDotDot)) {
        const QFileInfo link(m_byIdFolder + QLatin1Char('/') + name);
        // Empty when the link's target does not exist.
        const QString node = link.canonicalFilePath();
        if (node.isEmpty())
            continue; // a link left behind by an adapter just unplugged
        // The stable link is what gets opened and kept, and the node is remembered for the
        // duplicate check.
        devices.append({link.filePath(), ReadableName(name), node});
        listed.insert(node);
    }

    const QStringList patterns = {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")};
    for (const QString &pattern : patterns) {
        for (const QString &name : SortedEntries(m_deviceFolder, {pattern}, QDir::Files)) {
            const QString path = m_deviceFolder + QLatin1Char('/') + name;
            // Compared by canonical path, so a node already reached through a by-id link is
            // skipped.
            if (!listed.contains(QFileInfo(path).canonicalFilePath()))
                devices.append({path, QString(), path});
        }
    }

    // The kernel makes ttyS nodes for every possible UART; only those of type 0 have none.
    for (const QString &name :
         SortedEntries(m_deviceFolder, {QStringLiteral("ttyS*")}, QDir::Files)) {
        QFile type(m_ttyClassFolder + QLatin1Char('/') + name + QStringLiteral("/type"));
        // A port whose type cannot be read is skipped as well.
        if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() == "0")
            continue;
        const QString path = m_deviceFolder + QLatin1Char('/') + name;
        if (!listed.contains(QFileInfo(path).canonicalFilePath()))
            devices.append({path, QString(), path});
    }
    return devices;
}
