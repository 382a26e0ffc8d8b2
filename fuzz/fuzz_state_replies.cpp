// Instrument state replies: any bytes from the line as the answers to "F?", "M?", "R?" and "D?",
// read through the serial layer and the protocol into the five codes. Each code stays within
// its table, and the whole state is read only when every code is known.
#include "FuzzProgramParts.h"
#include "MemoryPortSystem.h"
#include "link/InstrumentState.h"
#include "link/Protocol.h"
#include "link/RS232.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MemoryPortSystem port(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    RS232 serial(port);
    if (serial.OpenComPort(QStringLiteral("/dev/fuzz:")) != 0)
        std::abort();
    SilentStatus status;
    AnsweringPrompts prompts;
    DdeState dde;
    Protocol protocol(serial, status, prompts, dde);
    InstrumentState state(protocol);
    const qint16 whole = state.ReadInstrumentState();

    const bool known = state.FunctionCode != 0 && state.ModeCode != 0 && state.BeepCode != 0 &&
                       state.RangeCode != 0 && state.DisplayCode != 0;
    if ((whole == -1) != known || state.FunctionCode < 0 || state.FunctionCode > 8 ||
        !QList<qint16>{0, 1, 2, 3, 6}.contains(state.ModeCode) ||
        !QList<qint16>{0, 4, 5}.contains(state.BeepCode) || state.DisplayCode < 0 ||
        state.DisplayCode > 4)
        std::abort();
    // The names that a setup file stores are sent back by their first two characters.
    if (state.FunctionName().isEmpty() != (state.FunctionCode == 0) || state.ModeName().size() < 2)
        std::abort();
    return 0;
}
