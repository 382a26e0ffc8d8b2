// What a port name opens: "ComN" goes to $AMPELIO_COMN when set (scripts and tests), else to
// the user's assignment, else to /dev/ttyS<N-1>; any other name is a path, used as typed.
#pragma once

#include <QString>

class PortAssignments;

struct PortTarget {
    enum class Source { Typed, Environment, Assignment, Default };

    QString path;
    Source source = Source::Typed;
    int comNumber = 0; // N of "ComN", 0 for a typed name
};

// The device name the serial layer opens for a port name as typed or chosen: the name and one
// ":" after it; and back, a name with or without that ":".
QString DeviceNameOf(const QString &port);
QString PortNameOf(const QString &name);

// name is a port name, with or without the one trailing ":" of a device name; assignments may
// be null (none kept).
PortTarget ResolvePort(const QString &name, const PortAssignments *assignments);

// What ComN opens when neither the environment nor an assignment names a device.
QString DefaultPortPath(qint64 comNumber);

// One line for a tooltip: the device behind the name, where that choice comes from, and
// whether the device is there now.
QString DescribePort(const QString &name, const PortAssignments *assignments);
