// Parameters file reader: any content as KV5270.PAR, restored into the main window's controls.
// Whatever the file holds, the controls end with values they can show, and at most the two
// messages of a first start are shown.
#include "FuzzProgramParts.h"
#include "storage/ParametersFile.h"
#include "storage/StorageView.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cstdlib>
#include <unistd.h>

namespace {

class KeptControls : public StorageView {
public:
    int port = -2;
    int action = -2;
    bool maxChecked = false;
    bool minChecked = false;
    QHash<EntryBox, QString> entries;

    QString WindowTitle() const override { return QStringLiteral("Ampelio"); }
    int PortIndex() const override { return port; }
    void SetPortIndex(int index) override { port = index; }
    QString EntryText(EntryBox box) const override { return entries.value(box); }
    void SetEntryText(EntryBox box, const QString &text) override { entries[box] = text; }
    bool MaxThresholdChecked() const override { return maxChecked; }
    bool MinThresholdChecked() const override { return minChecked; }
    void SetMaxThresholdChecked(bool checked) override { maxChecked = checked; }
    void SetMinThresholdChecked(bool checked) override { minChecked = checked; }
    int ActionIndex() const override { return action; }
    void SetActionIndex(int index) override { action = index; }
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

    if (controls.port < -1 || controls.port > 3 || controls.action < -1 || controls.action > 1 ||
        prompts.boxes > 2)
        std::abort();
    return 0;
}
