// Says why a port did not open, in plain words with the fix: no permission (the device's
// group), held by another program (its name and pid), an adapter unplugged, no such device,
// not a terminal. It only looks: the port is opened for a moment at most, never configured.
#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

class MainWindowServices;
class PortAssignments;

struct Diagnosis {
    QString statusLine; // short enough for the status area; empty when nothing was found
    QString advice;     // one line for standard error (after the program's name): the port,
                        // its device, why, the fix
};

class ConnectionDoctor {
public:
    // assignments may be null; procFolder is where the processes are listed.
    explicit ConnectionDoctor(const PortAssignments *assignments,
                              const QString &procFolder = QStringLiteral("/proc"));

    // deviceName as given to OpenComPort: the port name followed by ":".
    Diagnosis Examine(const QString &deviceName) const;
    // Examine, then print the status line and write the advice on standard error.
    void Report(const QString &deviceName, MainWindowServices &window) const;

private:
    struct Holder {
        QString name;
        qint64 pid = 0;
    };
    Diagnosis HeldBy(dev_t device, const QString &path) const;
    // The processes that have the device open, as far as this user may see.
    QList<Holder> Holders(dev_t device) const;

    const PortAssignments *m_assignments;
    QString m_procFolder;
};
