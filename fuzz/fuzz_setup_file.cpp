// Instrument setup file reader: any content as KV5270.CFG, restored through a panel that keeps
// the commands it is asked to send. Input: one byte for the range the instrument reports after
// "AN", then the file. Every command is one of the instrument's two-character commands, and a
// restore sends only as many as a real setup needs.
#include "FuzzProgramParts.h"
#include "panel/InstrumentSetupFile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {

const QString PanelTitle = QStringLiteral("Ampelio - KV5270 mutimeter control panel");

class KeptCommands : public CommandSender {
public:
    QStringList sent;
    void SendCommand(const QString &Order) override { sent << Order; }
};

QString SetupPath() {
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/fuzz-KV5270-%2.CFG").arg(folder, QString::number(getpid()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    static const QString path = SetupPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    InstrumentCodes codes;
    codes.FunctionCode = 1;
    codes.RangeCode = qint16(data[0] % 11);
    AnsweringPrompts prompts;
    KeptCommands panel;
    InstrumentSetupFile setup(path, codes, prompts);
    setup.RestoreInstrumentSetup(PanelTitle, panel);

    // Function, mode, range kind, beep, and at most ten range steps.
    if (panel.sent.size() > 14 || prompts.boxes > 1)
        std::abort();
    for (const QString &command : panel.sent) {
        if (command.size() > 2)
            std::abort();
    }
    return 0;
}
