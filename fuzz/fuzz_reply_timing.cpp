// Reply timing: any bytes from the line, arriving at any times, read through the transactions of
// a run of commands (and closings and openings between them). Input: a byte that gives the
// number of steps, one byte per step choosing its command, then the instrument's bytes in
// chunks: a gap (25 ms units after the chunk before), a length, the bytes (2 ms apart).
// The answer a transaction returns is never recognisably the answer to another command; stray
// replies never stretch a transaction past its deadline (one more for each "I?" that a line out
// of step needs first, one reply's time on the line for dropping what came unasked, and on a line
// out of step the wait for late replies to the lines before); a
// command goes out on a line out of step only after the identity's reply; the
// close waits for owed replies no longer than one reply's time.
#include "FuzzProgramParts.h"
#include "TimedPortSystem.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "link/ReplyKinds.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QString DeviceName = QStringLiteral("/dev/fuzz:");
// The last step code closes the port and opens it again.
const QStringList Commands = {QStringLiteral("S?"), QStringLiteral("I?"),    QStringLiteral("F?"),
                              QStringLiteral("M?"), QStringLiteral("D?"),    QStringLiteral("R?"),
                              QStringLiteral("VO"), QStringLiteral("F?\rS?")};
constexpr int ReopenCode = 8;

// Says which promise broke before the finding is written.
void Check(bool holds, int line = __builtin_LINE()) {
    if (!holds) {
        std::fprintf(stderr, "broken at line %d\n", line);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const size_t steps = (data[0] & 15) + 1;
    if (size < 1 + steps)
        return 0;
    TimedPortSystem port;
    qint64 chunkAt = 0;
    for (size_t i = 1 + steps; i + 1 < size;) {
        chunkAt += qint64(data[i]) * 25;
        const size_t length = data[i + 1];
        i += 2;
        for (size_t k = 0; k < length && i < size; ++k, ++i)
            port.Arrive(chunkAt + 2 * qint64(k), char(data[i]));
    }

    RS232 serial(port);
    SilentStatus status;
    AnsweringPrompts prompts;
    DdeState dde;
    dde.DdeActive = -1;
    Protocol protocol(serial, status, prompts, dde);
    Check(serial.OpenComPort(DeviceName) == 0);
    const auto deadline = std::chrono::milliseconds(RS232::ReplyTimeoutMs);
    for (size_t step = 0; step < steps; ++step) {
        const int code = data[1 + step] % (ReopenCode + 1);
        const auto start = port.Now();
        if (code == ReopenCode) {
            serial.CloseComPort();
            Check(port.Now() - start <= std::chrono::milliseconds(RS232::CloseWaitMs));
            Check(serial.OpenComPort(DeviceName) == 0);
            continue;
        }
        const QString command = Commands.at(code);
        const bool inStep = serial.InStep();
        const qsizetype sentBefore = port.written.size();
        QString reply;
        const qint16 result = protocol.Transact(command, reply);
        const QByteArray sent = port.written.mid(sentBefore);
        const QByteArray line = command.toLatin1() + '\r';

        if (result == 1) {
            Check(protocol.ReplyComplete == 1);
            Check(!ReplyKinds::IsStray(ReplyKinds::AskedBy(command), reply));
            // Nothing owed after the answer to a single line, nor out of step: only bytes that
            // came unasked keep the line from being in step.
            if (!command.contains(QLatin1Char('\r')) && port.InputPending(serial.ComHandle) == 0)
                Check(serial.InStep());
        }
        // Whole replies that came unasked are dropped within one reply's time on the line, before
        // the command and after each "I?" that brings the line back in step.
        const auto dropping = std::chrono::milliseconds(RS232::CloseWaitMs);
        const bool identityFirst = !inStep && ReplyKinds::AskedBy(command) != ReplyKind::Identity;
        // Late replies to lines sent before this transaction are waited for at most until the
        // last of them is LateReplyMs() past its time-out.
        const auto lateWait = inStep ? std::chrono::milliseconds(0)
                                     : deadline + std::chrono::milliseconds(serial.LateReplyMs());
        if (identityFirst) {
            // The command went out only once the identity's reply was in, or once what came
            // unasked was dropped; the "I?" are bounded.
            const qsizetype identities = sent.count("I?\r");
            const QByteArray resynchronisations = QByteArray("I?\r").repeated(identities);
            Check(identities <= Protocol::MaxResynchronisations);
            Check(sent == resynchronisations || sent == resynchronisations + line);
            Check(port.Now() - start <= lateWait + (identities + 1) * (deadline + dropping));
        } else {
            Check(sent == line);
            Check(port.Now() - start <= lateWait + deadline + dropping);
        }
    }
    return 0;
}
