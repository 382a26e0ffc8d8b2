// Why the last opening or transaction of the link failed, in words for a client or a user who
// did not see the status area.
#pragma once

#include <QString>

class ConnectionDoctor;
class Protocol;

// The port did not open: the doctor's explanation, else the port and its device.
QString DescribeUnopenedPort(const ConnectionDoctor &doctor, const QString &port,
                             const QString &device);
// The last transaction did not give a complete reply: lost link, line error or time-out.
QString DescribeFailedTransaction(const Protocol &protocol);
// The port opened but no KV5270 answered the identity query.
QString DescribeMissingInstrument(const QString &port, const QString &device);
