/*
 * Maps a port name to the device it opens, and describes that choice. A trailing ":" is stripped
 * first. A name of the form ComN is looked up in the environment variable first, then in the saved
 * assignment, then in /dev/ttyS<N-1>, and the target records which one won so DescribePort can
 * name it. Any other name is used as typed.
 */
#include "link/PortNames.h"

#include "link/PortAssignments.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QChar DeviceMark = QLatin1Char(':');

} // namespace

QString DeviceNameOf(const QString &port) {
    return port + DeviceMark;
}

QString PortNameOf(const QString &name) {
    return name.endsWith(DeviceMark) ? name.chopped(1) : name;
}

PortTarget ResolvePort(const QString &name, const PortAssignments *assignments) {
    PortTarget target;
    target.path = PortNameOf(name);
    // Case-insensitive with no leading zero: "COM3" and "com12" match, while "Com0", "Com03" and
    // "Com1x" stay typed paths.
    static const QRegularExpression comName(QStringLiteral("^com([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(target.path);
    if (!match.hasMatch())
        return target;

    const QString number = match.captured(1);
    target.comNumber = number.toInt();
    // The digits are used as captured, so "com3" reads AMPELIO_COM3; an empty variable counts as
    // unset.
    const QString variable = QStringLiteral("AMPELIO_COM") + number;
    const QString chosen = qEnvironmentVariable(variable.toLatin1().constData());
    if (!chosen.isEmpty()) {
        target.path = chosen;
        target.source = PortTarget::Source::Environment;
        return target;
    }
    const QString assigned = assignments ? assignments->AssignedPath(target.comNumber) : QString();
    if (!assigned.isEmpty()) {
        target.path = assigned;
        target.source = PortTarget::Source::Assignment;
        return target;
    }
    // N - 1 gives the kernel numbering, so Com1 opens /dev/ttyS0. The digits are parsed again as
    // 64-bit so that a number too large for toInt, which then gives 0, still yields its own path.
    target.path = DefaultPortPath(number.toLongLong());
    target.source = PortTarget::Source::Default;
    return target;
}

QString DefaultPortPath(qint64 comNumber) {
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

QString DescribePort(const QString &name, const PortAssignments *assignments) {
    const PortTarget target = ResolvePort(name, assignments);
    QString origin;
    switch (target.source) {
    case PortTarget::Source::Typed:
        origin = QStringLiteral("as typed");
        break;
    case PortTarget::Source::Environment:
        origin = QStringLiteral("from AMPELIO_COM%1").arg(target.comNumber);
        break;
    case PortTarget::Source::Assignment:
        origin = QStringLiteral("your assignment");
        break;
    case PortTarget::Source::Default:
        origin = QStringLiteral("default");
        break;
    }
    // A missing device adds ", not present now", and a symbolic link adds the file it resolves to
    // at this moment. For example: "Opens /dev/ttyS0 (default, not present now)".
    const QFileInfo device(target.path);
    QString presence;
    if (!device.exists())
        presence = QStringLiteral(", not present now");
    else if (device.isSymLink())
        presence = QStringLiteral(", now ") + device.canonicalFilePath();
    return QStringLiteral("Opens %1 (%2%3)").arg(target.path, origin, presence);
}
