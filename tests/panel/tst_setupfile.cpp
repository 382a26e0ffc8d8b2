// The instrument setup file: saving from the panel's state, and restoring through the panel to
// the simulated instrument, with the file's lines, the question and the boxes.
#include "LinkFixture.h"
#include "NamedPipe.h"
#include "OrdinaryUser.h"
#include "PeakMemory.h"
#include "link/InstrumentState.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The first line of a saved file, which restore requires. The "title in lower case" row shows the
// match is case-sensitive, and "title after other text" shows it may follow other text on that
// line.
const QString Title = QStringLiteral("Ampelio - KV5270 mutimeter control panel");
// Shown when the file cannot be opened: on save into a missing folder, on restore with no file, or
// on restore from a named pipe.
const QString AccessFailed = QStringLiteral("Can't access to the instrument state file");
// The state queries the panel sends while reading the instrument. CommandsSent drops them, so
// expectations list only the commands that change settings.
const QStringList Queries = {"F?", "M?", "R?", "D?", "S?"};

} // namespace

class SetupFileTest : public QObject {
    Q_OBJECT
private slots:
    // m_folder lives as long as the test object, so a file left by an earlier test is removed
    // first. The objects are then built in order, each taking references to those made before it.
    void init();
    void cleanup();

    void save_data();
    void save();
    void saveWithoutFunctionWritesNothing();
    void saveThatCannotOpen();
    void failedWriteKeepsTheEarlierFile();
    void saveInPlaceInAReadOnlyFolder();
    void restore_data();
    void restore();
    void restoreFromANamedPipe();
    void restoreWithAHugeLine_data();
    void restoreWithAHugeLine();

private:
    // Opens the port, reads the state and loads the panel, as opening it does.
    void OpenPanel();
    void WriteFile(const QByteArray &bytes);
    QByteArray FileBytes() const;
    QStringList CommandsSent() const;

    QTemporaryDir m_folder;
    std::unique_ptr<LinkFixture> m_link;
    std::unique_ptr<InstrumentState> m_state;
    std::unique_ptr<InstrumentSetupFile> m_file;
    std::unique_ptr<Ctrl5270> m_panel;
};

void SetupFileTest::init() {
    QVERIFY(m_folder.isValid());
    QFile::remove(m_folder.filePath(QStringLiteral("KV5270.CFG")));
    m_link = std::make_unique<LinkFixture>();
    QVERIFY(m_link->Open());
    m_state = std::make_unique<InstrumentState>(m_link->link);
    m_file = std::make_unique<InstrumentSetupFile>(m_folder.filePath(QStringLiteral("KV5270.CFG")),
                                                   *m_state, m_link->prompts);
    m_panel = std::make_unique<Ctrl5270>(m_link->link, *m_state, *m_file);
}

// Destroys the objects in reverse order of creation, so none outlives an object it refers to.
void SetupFileTest::cleanup() {
    m_panel.reset();
    m_file.reset();
    m_state.reset();
    m_link.reset();
}

// ReadInstrumentState is expected to return -1 here, as in the colour test, before the panel
// loads. The simulator's records and the shown prompts are then cleared, so a test sees only what
// its own clicks cause.
void SetupFileTest::OpenPanel() {
    QCOMPARE(m_state->ReadInstrumentState(), qint16(-1));
    m_panel->Load();
    m_link->simulator.ClearRecords();
    m_link->prompts.shown.clear();
}

// WriteOnly truncates any earlier content. The QFile closes, and so flushes, when it leaves scope.
void SetupFileTest::WriteFile(const QByteArray &bytes) {
    QFile file(m_file->Path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as "<no file>" rather than as empty bytes, so a failed comparison says
// plainly that nothing was written.
QByteArray SetupFileTest::FileBytes() const {
    QFile file(m_file->Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QStringList SetupFileTest::CommandsSent() const {
    QStringList sent = m_link->Sent();
    sent.removeIf([](const QString &line) { return Queries.contains(line); });
    return sent;
}

// Each row gives keys pressed on the simulator, the input at the probes, and the file lines
// expected. For example, OH with BY at 400e3 is expected to save "AY(AUTO)", range "4" and
// "BY(BEEP-ON)".
void SetupFileTest::save_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("input");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("voltage, DC, manual 3, beep off")
        << QStringList{"AN", "R+"} << 1.2345
        << QStringList{Title, "VOLT", "DC", "AN(MANUEL)", "3", "BN(BEEP-OFF)"};
    QTest::newRow("DIODE: fixed range 1")
        << QStringList{"DI", "AN"} << 0.62
        << QStringList{Title, "DIODE", "NoMode", "FIXED", "1", "BN(BEEP-OFF)"};
    QTest::newRow("autorange 14") << QStringList{"OH", "BY"} << 400e3
                                  << QStringList{Title,      "OHM", "NoMode",
                                                 "AY(AUTO)", "4",   "BY(BEEP-ON)"};
    QTest::newRow("mAMP, AC+DC") << QStringList{"MA", "AD", "AN"} << 0.0125
                                 << QStringList{Title,        "mAMP", "AD(AC+DC)",
                                                "AN(MANUEL)", "3",    "BN(BEEP-OFF)"};
}

// The expected file ends every line, the last included, with CR LF. Saving must show no prompt and
// send no command to the instrument.
void SetupFileTest::save() {
    QFETCH(QStringList, keys);
    QFETCH(double, input);
    QFETCH(QStringList, lines);
    m_link->simulator.PressKeys(keys);
    m_link->simulator.SetInput(input);
    OpenPanel();
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonSauve"))->click();
    QCOMPARE(QString::fromUtf8(FileBytes()), lines.join(QStringLiteral("\r\n")) + "\r\n");
    QVERIFY(m_link->prompts.shown.isEmpty());
    QVERIFY(CommandsSent().isEmpty());
}

// The queued raw reply makes the detect button leave FunctionCode at 0. Saving in that state must
// create no file and show no message.
void SetupFileTest::saveWithoutFunctionWritesNothing() {
    OpenPanel();
    m_link->simulator.QueueRawReplies({"volt\x11"});
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonDetect"))->click();
    QCOMPARE(m_state->FunctionCode, qint16(0));
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonSauve"))->click();
    QVERIFY(!QFile::exists(m_file->Path()));
    QVERIFY(m_link->prompts.shown.isEmpty());
}

// The folder "absent" does not exist, so opening fails. Prompts are recorded as "title|text".
void SetupFileTest::saveThatCannotOpen() {
    m_state->FunctionCode = 1;
    InstrumentSetupFile file(m_folder.filePath(QStringLiteral("absent/KV5270.CFG")), *m_state,
                             m_link->prompts);
    file.SaveInstrumentSetup(Title);
    QCOMPARE(m_link->prompts.Messages(), QStringList{"Storing instrument state|" + AccessFailed});
    QVERIFY(!QFile::exists(file.Path()));
}

// The save must fail on writing, not on opening. The earlier file must stay byte for byte, and no
// other file may be left in the folder.
void SetupFileTest::failedWriteKeepsTheEarlierFile() {
    const QByteArray earlier = Title.toUtf8() + "\r\nOHM\r\nNoMode\r\nAY(AUTO)\r\n4\r\n\r\n";
    WriteFile(earlier);
    m_state->FunctionCode = 1;
    m_state->ModeCode = 1;
    m_state->BeepCode = 5;
    m_state->RangeCode = 3;
    // The file system refuses files longer than 20 bytes, as a full disk would.
    rlimit limit{};
    // The current limit is kept so it can be put back after the save.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Twenty bytes is less than the title line alone, so writing the new content exceeds the
    // limit.
    limit.rlim_cur = 20;
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the process by default. Ignoring it
    // makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    m_file->SaveInstrumentSetup(Title);
    // The limit and handler are put back before any check, because a failing QCOMPARE returns
    // early and would leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(FileBytes(), earlier);
    QCOMPARE(m_link->prompts.Messages(), QStringList{"Storing instrument state|" + AccessFailed});
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"KV5270.CFG"});
}

// The file stays writable, but the folder is only readable and searchable, so no new file can be
// created beside it. The save must therefore rewrite the existing file in place.
void SetupFileTest::saveInPlaceInAReadOnlyFolder() {
    WriteFile(Title.toUtf8() + "\r\nOHM\r\nNoMode\r\nAY(AUTO)\r\n4\r\n\r\n");
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto writable =
        everyone | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const auto searchable =
        everyone | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(m_file->Path(), writable));
    QVERIFY(QFile::setPermissions(m_folder.path(), searchable));
    // Gives the owner write access again at scope exit, so the temporary folder and its file can
    // be removed.
    const auto restore = qScopeGuard([this, searchable] {
        QFile::setPermissions(m_folder.path(), searchable | QFileDevice::WriteOwner);
    });
    m_state->FunctionCode = 1;
    m_state->ModeCode = 1;
    m_state->BeepCode = 5;
    m_state->RangeCode = 3;
    {
        // The save runs inside an AsOrdinaryUser scope with Acts::InEverything, which ends at the
        // closing brace.
        AsOrdinaryUser user(AsOrdinaryUser::Acts::InEverything);
        m_file->SaveInstrumentSetup(Title);
    }
    QVERIFY(m_link->prompts.shown.isEmpty());
    // The old five-item content is replaced by the state's items, which now include a beep line.
    QCOMPARE(FileBytes(), Title.toUtf8() + "\r\nVOLT\r\nDC\r\nAN(MANUEL)\r\n3\r\nBN(BEEP-OFF)\r\n");
}

void SetupFileTest::restore_data() {
    // The file (null: none), the input at the probes, the answer to the question, the commands
    // sent (queries left out) and the boxes shown.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("input");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("boxes");

    // Appends the end string after each item, the last included. Passing "\n" gives the
    // line-feed-only files.
    const auto lines = [](const QStringList &items, const char *end = "\r\n") {
        QByteArray bytes;
        for (const QString &item : items)
            bytes += item.toUtf8() + end;
        return bytes;
    };
    // The question text separates the stored items from the request with a single CR.
    const auto question = [](const QString &stored) {
        return QStringList{"Restoring|State stored : " + stored + "\rDo you wish to resume ?"};
    };

    // With 600 at the probes the panel starts on range 5, so reaching range 2 takes three R-
    // steps. The steps go after function, mode and range mode, and before the beep command.
    QTest::newRow("range 5 down to 2: R- three times")
        << lines({Title, "VOLT", "DC", "AN(MANUEL)", "2", "BN(BEEP-OFF)"}) << 600.0 << true
        << QStringList{"VO", "DC", "AN", "R-", "R-", "R-", "BN"}
        << question("VOLT, DC, AN(MANUEL)");
    // Two R+ steps raise range 2 to 4. The empty beep line sends no beep command.
    QTest::newRow("range 2 up to 4")
        << lines({Title, "VOLT", "AC", "AN(MANUEL)", "4", ""}) << 1.2345 << true
        << QStringList{"VO", "AC", "AN", "R+", "R+"} << question("VOLT, AC, AN(MANUEL)");
    QTest::newRow("equal range: no step")
        << lines({Title, "VOLT", "DC", "AN(MANUEL)", "2", "BY(BEEP-ON)"}) << 1.2345 << true
        << QStringList{"VO", "DC", "AN", "BY"} << question("VOLT, DC, AN(MANUEL)");
    QTest::newRow("mAMP sends mA")
        << lines({Title, "mAMP", "AD(AC+DC)", "AN(MANUEL)", "3", "BN(BEEP-OFF)"}) << 0.0125 << true
        << QStringList{"mA", "AD", "AN", "BN"} << question("mAMP, AD(AC+DC), AN(MANUEL)");
    QTest::newRow("DIODE, NoMode, FIXED")
        << lines({Title, "DIODE", "NoMode", "FIXED", "1", "BN(BEEP-OFF)"}) << 0.62 << true
        << QStringList{"DI", "BN"} << question("DIODE, NoMode, FIXED");
    // In autorange the stored number is ignored, so AY is sent with no steps.
    QTest::newRow("autorange ignores the number")
        << lines({Title, "OHM", "NoMode", "AY(AUTO)", "4", "BY(BEEP-ON)"}) << 1500.0 << true
        << QStringList{"OH", "AY", "BY"} << question("OHM, NoMode, AY(AUTO)");
    // TC with NoMode and FIXED sends only the function, and the empty beep line adds nothing.
    QTest::newRow("empty beep line") << lines({Title, "TC", "NoMode", "FIXED", "1", ""}) << 23.5
                                     << true << QStringList{"TC"} << question("TC, NoMode, FIXED");
    QTest::newRow("five lines") << lines({Title, "VOLT", "DC", "AY(AUTO)", "2"}) << 1.2345 << true
                                << QStringList{"VO", "DC", "AY"} << question("VOLT, DC, AY(AUTO)");
    // Line feeds alone end lines, and blanks before items are dropped, as the trimmed items in the
    // question show.
    QTest::newRow("line feeds only, blanks before items")
        << lines({"  " + Title, "  VOLT", "DC", "AY(AUTO)", "2", " BY(BEEP-ON)"}, "\n") << 1.2345
        << true << QStringList{"VO", "DC", "AY", "BY"} << question("VOLT, DC, AY(AUTO)");
    // Commas split items as line ends do, with blanks after a comma dropped.
    QTest::newRow("items separated by commas")
        << lines({Title + ",VOLT, DC,AY(AUTO)", "2,BN(BEEP-OFF)"}) << 1.2345 << true
        << QStringList{"VO", "DC", "AY", "BN"} << question("VOLT, DC, AY(AUTO)");
    QTest::newRow("title after other text")
        << lines({"Saved by " + Title, "VOLT", "DC", "AY(AUTO)", "2", ""}) << 1.2345 << true
        << QStringList{"VO", "DC", "AY"} << question("VOLT, DC, AY(AUTO)");
    QTest::newRow("answer No") << lines({Title, "VOLT", "DC", "AY(AUTO)", "2", ""}) << 1.2345
                               << false << QStringList() << question("VOLT, DC, AY(AUTO)");
    // Quiet rows show no question and no message and send nothing.
    QTest::newRow("two lines: quiet")
        << lines({Title, "VOLT"}) << 1.2345 << true << QStringList() << QStringList();
    QTest::newRow("empty mode: quiet") << lines({Title, "VOLT", "", "AY(AUTO)", "2", ""}) << 1.2345
                                       << true << QStringList() << QStringList();
    // 40000 is above 32767, the largest qint16, so the file is refused quietly. 32767 itself is
    // accepted below, as an unknown range.
    QTest::newRow("range beyond 16 bits: quiet")
        << lines({Title, "VOLT", "DC", "AN(MANUEL)", "40000", ""}) << 1.2345 << true
        << QStringList() << QStringList();
    // A manual range that is none of the instrument's ten: everything else is restored, with
    // no step towards it.
    for (const char *range : {"0", "-3", "11", "32767"}) {
        QTest::addRow("unknown manual range %s: no step", range)
            << lines({Title, "VOLT", "DC", "AN(MANUEL)", range, "BY(BEEP-ON)"}) << 1.2345 << true
            << QStringList{"VO", "DC", "AN", "BY"} << question("VOLT, DC, AN(MANUEL)");
    }
    // The message is compared exactly as shown, trailing comma included.
    QTest::newRow("other title") << lines({"Another program", "VOLT", "DC", "AY(AUTO)", "2", ""})
                                 << 1.2345 << true << QStringList()
                                 << QStringList{"Restoring|Bad format of file ,"};
    QTest::newRow("title in lower case")
        << lines({Title.toLower(), "VOLT", "DC", "AY(AUTO)", "2", ""}) << 1.2345 << true
        << QStringList() << QStringList{"Restoring|Bad format of file ,"};
    // An empty but non-null QByteArray is written as an empty file and gives the format message.
    // The null value in the next row writes no file and gives the access message.
    QTest::newRow("empty file") << QByteArray("") << 1.2345 << true << QStringList()
                                << QStringList{"Restoring|Bad format of file ,"};
    QTest::newRow("no file") << QByteArray() << 1.2345 << true << QStringList()
                             << QStringList{"Restoring|" + AccessFailed};
}

// The answer is queued before the click so the restore question can take it.
void SetupFileTest::restore() {
    QFETCH(QByteArray, file);
    QFETCH(double, input);
    QFETCH(bool, agree);
    if (!file.isNull())
        WriteFile(file);
    m_link->simulator.SetInput(input);
    OpenPanel();
    m_link->prompts.answers = {agree ? PromptAnswer::Yes : PromptAnswer::No};
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonRestore"))->click();
    QTEST(CommandsSent(), "sent");
    QTEST(m_link->prompts.Messages(), "boxes");
}

// A named pipe stands at the setup file's path. Restore must report the access failure and send
// nothing, and the pipe must not have been waited on.
void SetupFileTest::restoreFromANamedPipe() {
    OpenPanel();
    NamedPipe pipe(m_file->Path());
    QVERIFY(pipe.IsMade());
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonRestore"))->click();
    QVERIFY(!pipe.WasWaitedOn());
    QCOMPARE(m_link->prompts.Messages(), QStringList{"Restoring|" + AccessFailed});
    QVERIFY(CommandsSent().isEmpty());
}

void SetupFileTest::restoreWithAHugeLine_data() {
    // Rows differ only in what comes before the huge line: nothing, so the title line is the huge
    // one, or the title, so the function line is.
    QTest::addColumn<QByteArray>("before"); // the lines before the huge one
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("first line") << QByteArray() << QStringList{"Restoring|Bad format of file ,"};
    QTest::newRow("function line: quiet") << (Title + "\r\n").toUtf8() << QStringList();
}

// The file grows by 300 MiB of zero bytes with no line end after the given lines.
void SetupFileTest::restoreWithAHugeLine() {
    QFETCH(QByteArray, before);
    WriteFile(before);
    // 300 MB of zeros and no line end, which take no room on the disk.
    QVERIFY(QFile::resize(m_file->Path(), before.size() + (300LL << 20)));
    OpenPanel();
    // PeakMemory is made after OpenPanel, so the panel's own loading is not counted in the rise.
    const PeakMemory memory;
    QVERIFY(memory.IsReset());
    m_panel->findChild<QPushButton *>(QStringLiteral("BoutonRestore"))->click();
    // Shift binds tighter than <, so the bound is 100 << 20 = 104857600 bytes, a third of the huge
    // line. Reading that line whole would break it.
    QVERIFY2(memory.RiseBytes() < 100 << 20, QByteArray::number(memory.RiseBytes()));
    QTEST(m_link->prompts.Messages(), "boxes");
    QVERIFY(CommandsSent().isEmpty());
}

QTEST_MAIN(SetupFileTest)
#include "tst_setupfile.moc"
