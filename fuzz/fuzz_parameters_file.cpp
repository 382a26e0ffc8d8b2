// Parameters file reader: any content as KV5270.PAR, restored into the main window's controls.
// Whatever the file holds, the controls end with values they can show, and at most the two
// messages of a first start are shown.
#include "FuzzProgramParts.h"
#include "storage/ParametersFile.h"
#include "storage/StorageView.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {

class KeptControls : public StorageView {
public:
    SeriesSettings settings{.portIndex = -2, .actionIndex = -2};

    QString WindowTitle() const override { return QStringLiteral("Ampelio"); }
    SeriesSettings Settings() const override { return settings; }
    void ApplySettings(const SeriesSettings &applied) override { settings = applied; }
    QStringList ListLines() const override { return {}; }
    QString ListTitle() const override { return {}; }
};

// A file in memory-backed storage where there is one: the target writes it at every run.
QString ParametersPath() {
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/fuzz-KV5270-%2.PAR").arg(folder, QString::number(getpid()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QString path = ParametersPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    KeptControls controls;
    AnsweringPrompts prompts;
    ParametersFile parameters(controls, prompts, path);
    parameters.RestoParameters();

    const SeriesSettings &shown = controls.settings;
    if (shown.portIndex < -1 || shown.portIndex > 3 || shown.actionIndex < -1 ||
        shown.actionIndex > 1 || prompts.boxes > 2)
        std::abort();
    return 0;
}
