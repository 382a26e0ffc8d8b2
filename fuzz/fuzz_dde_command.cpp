// D-Bus command text: any text poked into the item, carried out against an instrument whose
// replies are the rest of the input. Input: the poked text as UTF-8 up to the first NUL, then
// the bytes the instrument sends. The item always ends with a reply: an "ERR" text, a value, the
// instrument's reply or a blank, and no command line beyond 29 characters leaves the program.
#include "FuzzProgramParts.h"
#include "MemoryPortSystem.h"
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionState.h"
#include "acquisition/EntryValidation.h"
#include "dde/DdeCommand.h"
#include "dde/DdeItem.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "link/Reading.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <cstdlib>

namespace {

class PokedItem : public DdeItem {
public:
    QString text;
    QString DdeItemText() const override { return text; }
    void PokeDdeItem(const QString &poked) override { text = poked; }
};

// The main window's controls as the acquisition sees them, in one-shot mode.
class OneShotControls : public AcquisitionView {
public:
    QHash<EntryBox, QString> entries;
    QStringList lines;
    QString title;
    QTimer timer;

    QString EntryText(EntryBox box) const override { return entries.value(box); }
    void SetEntryText(EntryBox box, const QString &text) override { entries[box] = text; }
    void FocusEntry(EntryBox) override {}
    int ListCount() const override { return int(lines.size()); }
    void AppendListLine(const QString &line) override { lines << line; }
    void ClearList() override { lines.clear(); }
    QString ListTitle() const override { return title; }
    void SetListTitle(const QString &text) override { title = text; }
    void SetRunCaption(const QString &) override {}
    bool OneShotChecked() const override { return true; }
    void SetOneShotChecked(bool) override {}
    bool MaxThresholdChecked() const override { return false; }
    bool MinThresholdChecked() const override { return false; }
    int ActionIndex() const override { return 0; }
    QTimer &TimerAcq() override { return timer; }
};

// The window's services as a DDE command uses them: the item's reply, the controls' lock and
// the beep, which only a series' threshold asks for.
class ReplyingWindow : public WindowServices {
public:
    QString ddeReply;
    bool locked = false;
    int beeps = 0;

    void SetDdeReply(const QString &text) override { ddeReply = text; }
    void LockMainControls() override { locked = true; }
    void UnlockMainControls() override { locked = false; }
    void Beep() override { ++beeps; }
};

// Keeps every command line that reaches the port.
class WatchedPort : public MemoryPortSystem {
public:
    using MemoryPortSystem::MemoryPortSystem;
    qint64 longestLine = 0;
    qint64 Write(int fd, const char *data, qint64 size) override {
        longestLine = qMax(longestLine, size);
        return MemoryPortSystem::Write(fd, data, size);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // The command's series ticks and the link's waits need an event loop, no display.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\0');
    PokedItem item;
    item.text = QString::fromUtf8(end < 0 ? input : input.left(end));
    WatchedPort port(end < 0 ? QByteArray() : input.mid(end + 1));

    RS232 serial(port);
    SilentStatus status;
    ReplyingWindow window;
    AnsweringPrompts prompts;
    DdeState dde;
    Protocol protocol(serial, status, prompts, dde);
    protocol.SetPort(QStringLiteral("Com1"));
    ReadingInterpreter reading;
    OneShotControls controls;
    AcquisitionState state;
    EntryValidation validation(controls, prompts, state);
    Acquisition acquisition(controls, status, window, protocol, serial, reading, validation,
                            prompts, dde, state);
    DdeCommand command(item, status, window, protocol, serial, acquisition, dde);
    command.HandleDdeCommand();

    // A command line is the command and its CR; the window's controls are never left locked and
    // a one-shot never beeps.
    if (window.ddeReply.isEmpty() || window.locked || window.beeps != 0 || prompts.boxes != 0 ||
        dde.DdeActive != 0 || serial.ComHandle >= 0 ||
        port.longestLine > RS232::MaxCommandLength + 1)
        std::abort();
    return 0;
}
