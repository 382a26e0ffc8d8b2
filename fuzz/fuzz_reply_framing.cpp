// Reply framing: arbitrary bytes from the line, read reply after reply through the serial layer.
// Input: one control byte (when a line error strikes, how often reads stall), then the bytes the
// instrument sends. Every complete reply must be exactly the decoded printable bytes before its
// DC1.
#include "MemoryPortSystem.h"
#include "link/LineErrors.h"
#include "link/RS232.h"
#include "link/Windows1252.h"

#include <cstdlib>

namespace {

constexpr char Dc1 = 17;

QString Expected(const QByteArray &bytes) {
    QString text;
    for (const char byte : bytes) {
        if (quint8(byte) >= 32)
            text.append(Windows1252::Decode(quint8(byte)));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const QByteArray incoming(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MemoryPortSystem port(incoming);
    static constexpr quint32 words[] = {LineErrorOverrun, LineErrorParity, LineErrorFrame,
                                        LineErrorBreak};
    port.ReportLineErrorAt(control & 0x1F, words[(control >> 5) & 3]);
    port.StallEvery(control >> 7 ? 3 : 0);

    RS232 serial(port);
    if (serial.OpenComPort(QStringLiteral("/dev/fuzz:")) != 0)
        std::abort();
    qsizetype start = 0;
    for (;;) {
        QString reply;
        qint16 complete = 0;
        const quint32 word = serial.ReadReply(reply, complete);
        if (word != 0 || complete != 1)
            break;
        // A complete reply ends at the next DC1 and holds the printable bytes before it.
        const qsizetype end = incoming.indexOf(Dc1, start);
        if (end < 0 || reply != Expected(incoming.mid(start, end - start)))
            std::abort();
        start = end + 1;
    }
    return 0;
}
