/*
 * Turns a failed opening or transaction into one sentence for a client. A transaction failure is
 * read from the protocol's last line-error word, a silent instrument from the port and its device,
 * and an unopened port from the doctor's advice when it has any.
 */
#include "link/LinkFailure.h"

#include "link/ConnectionDoctor.h"
#include "link/LineErrors.h"
#include "link/PortNames.h"
#include "link/Protocol.h"

QString DescribeFailedTransaction(const Protocol &protocol) {
    // LineErrorIo is tested first because the word may carry it together with other bits; a word
    // of 0 after a failure can only mean the reply never completed.
    if (protocol.LastLineErrors & LineErrorIo)
        return QStringLiteral("the connection to the instrument was lost");
    if (protocol.LastLineErrors != 0)
        return QStringLiteral("a line error cut the instrument's reply");
    return QStringLiteral("the instrument did not answer within 5 s");
}

QString DescribeMissingInstrument(const QString &port, const QString &device) {
    // "Com1" opening "/dev/ttyS0" reads "Com1 (/dev/ttyS0)"; a typed path equal to its device is
    // named once.
    const QString where = port == device ? port : QStringLiteral("%1 (%2)").arg(port, device);
    return QStringLiteral("no KV5270 answered on %1").arg(where);
}

QString DescribeUnopenedPort(const ConnectionDoctor &doctor, const QString &port,
                             const QString &device) {
    const QString advice = doctor.Examine(DeviceNameOf(port)).explanation;
    return advice.isEmpty() ? QStringLiteral("cannot open %1 (%2)").arg(port, device) : advice;
}
