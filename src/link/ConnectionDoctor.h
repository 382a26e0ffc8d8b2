// Says why a port did not open, in plain words with the fix: no permission (the device's
// group), held by another program (its name and pid), an adapter unplugged, no such device,
// not a terminal. It only looks: the port is opened for a moment at most, never configured.
#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

class StatusSink;
class PortAssignments;

struct Diagnosis {
    QString statusLine; // short enough for the status area; empty when nothing was found
    QString advice;     // one line for standard error: the port, its device, why, the fix
    // The advice without the program's name, for a window.
    QString explanation = {};
    // The port as chosen or typed, without the device name's ":".
    QString portName = {};
    // A command that makes the fix or finds the culprit; may be empty.
    QString command = {};
};

class ConnectionDoctor {
public:
    // assignments may be null; procFolder is where the processes are listed.
    explicit ConnectionDoctor(const PortAssignments *assignments,
                              const QString &procFolder = QStringLiteral("/proc"));

    // deviceName as given to OpenComPort: the port name followed by ":".
    Diagnosis Examine(const QString &deviceName) const;
    // Examine, then print the status line, write the advice on standard error and hand the
    // diagnosis to reported, when set.
    void Report(const QString &deviceName, StatusSink &status) const;

    std::function<void(const Diagnosis &)> reported;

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
