#include "CommandLine.h"

#include "RS232.h"
#include "Windows1252.h"

bool FitsCommandLine(const QString &command) {
    const QByteArray line = Windows1252::Encode(command);
    if (line.size() > RS232::MaxCommandLength)
        return false;
    QString sent;
    for (const char byte : line)
        sent += Windows1252::Decode(quint8(byte));
    return sent == command;
}
