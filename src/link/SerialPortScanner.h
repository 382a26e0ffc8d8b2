// Lists the serial devices present now: adapters by their stable /dev/serial/by-id names with
// a readable name, then /dev/ttyUSB*, /dev/ttyACM* and the /dev/ttyS* that have a real port.
// Scanned on demand, so that adapters plugged in or out are seen without polling.
#pragma once

#include <QList>
#include <QString>

struct SerialDevice {
    QString path;        // what to open, and to keep in an assignment
    QString description; // the adapter's readable name; empty for a plain device
    QString devicePath;  // the device node behind path (the same for a plain device)
};

class SerialPortScanner {
public:
    // The folders are parameters so that tests can give folders of symbolic links.
    explicit SerialPortScanner(const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"),
                               const QString &deviceFolder = QStringLiteral("/dev"),
                               const QString &ttyClassFolder = QStringLiteral("/sys/class/tty"));

    QList<SerialDevice> Scan() const;

private:
    QString m_byIdFolder;
    QString m_deviceFolder;
    QString m_ttyClassFolder;
};
