// The parameters file: restore at start-up with its defaults and messages, the lines written at
// exit, and an earlier file kept whole when writing fails; the file alone over a stand-in for the
// window, and what the window and the start-up make of a restore.
#include "FileSizeLimit.h"
#include "KeptStorageView.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString CantOpen = QStringLiteral("Reading parameters|Can't open the file.");
const QString BadFormat = QStringLiteral("Reading parameters|Error while reading or bad format,");
const QString Defaults =
    QStringLiteral("Reading parameters|Bad format of file ,\rdefault values assumed.");

const QStringList GoodLines = {QStringLiteral("Ampelio - KV5270 multimeter control software"),
                               QStringLiteral("Title : Measurements parameters"),
                               QStringLiteral(" 2 "),
                               QStringLiteral("5"),
                               QStringLiteral("250"),
                               QStringLiteral("1.5"),
                               QStringLiteral("-2.5"),
                               QStringLiteral(" 1 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 1 ")};

// Every line, the last one included, ends with CR LF; an empty list gives an empty array.
QByteArray FileOf(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The good file with line n (from 1) replaced.
QByteArray WithLine(int n, const QString &text) {
    // Each row changes a copy, so the rows stay independent; n of 1 replaces the title line.
    QStringList lines = GoodLines;
    lines[n - 1] = text;
    return FileOf(lines);
}

using Controls = SeriesSettings;

// What GoodLines restores: the numbers stay as the text of their lines, while the port, the boxes
// and the action become an index and flags.
const Controls Restored{.portIndex = 2,
                        .maximum = "1.5",
                        .minimum = "-2.5",
                        .count = "250",
                        .delay = "5",
                        .maxChecked = true,
                        .minChecked = false,
                        .actionIndex = 1};
// The fallback values are port 0, delay 1, count 100, thresholds 10 and -10, and action 0; this
// variant and the next differ only in the two boxes.
const Controls DefaultsWithChecks{.portIndex = 0,
                                  .maximum = "10",
                                  .minimum = "-10",
                                  .count = "100",
                                  .delay = "1",
                                  .maxChecked = true,
                                  .minChecked = true,
                                  .actionIndex = 0};
const Controls DefaultsUnchecked{.portIndex = 0,
                                 .maximum = "10",
                                 .minimum = "-10",
                                 .count = "100",
                                 .delay = "1",
                                 .maxChecked = false,
                                 .minChecked = false,
                                 .actionIndex = 0};

// Taken by value, so Restored and the defaults are never changed; the capture-less lambdas in the
// rows convert to this function pointer.
Controls With(Controls controls, void (*change)(Controls &)) {
    change(controls);
    return controls;
}

} // namespace

// Lets Controls be a QTest column type and a QFETCH type.
Q_DECLARE_METATYPE(Controls)

class TestParametersFile : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed after the last test.
    QTemporaryDir m_folder;
    QString ParPath() const { return m_folder.filePath(QStringLiteral("KV5270.PAR")); }

    void WriteFile(const QByteArray &bytes) {
        QFile file(ParPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as empty, the same as a file of zero bytes.
    QByteArray ReadFile() {
        QFile file(ParPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Compared field by field rather than whole, so a failure names the field that differs.
    static void CompareControls(const Controls &actual, const Controls &expected) {
        QCOMPARE(actual.portIndex, expected.portIndex);
        QCOMPARE(actual.delay, expected.delay);
        QCOMPARE(actual.count, expected.count);
        QCOMPARE(actual.maximum, expected.maximum);
        QCOMPARE(actual.minimum, expected.minimum);
        QCOMPARE(actual.maxChecked, expected.maxChecked);
        QCOMPARE(actual.minChecked, expected.minChecked);
        QCOMPARE(actual.actionIndex, expected.actionIndex);
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    // Each test starts in a dot-decimal locale with no parameters file; restore rows then set
    // their own locale. Removing a file that is not there just returns false.
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QFile::remove(ParPath());
    }

    // Each row gives whether a file is written and its bytes, the locale for the read, the boxes
    // before it, the prompts expected in order, and the settings expected after.
    void restore_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("locale");
        // Both check boxes set before the restore: the defaults leave them as they are.
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<Controls>("expected");

        const QString en = QStringLiteral("en_US");
        const QStringList none;
        const QStringList defaults{Defaults};
        const QStringList badFormat{BadFormat, Defaults};

        // Without a file the read prompts CantOpen then Defaults; this row and the next show that
        // the boxes stay as they were.
        QTest::newRow("first start, no file")
            << false << QByteArray() << en << false << QStringList{CantOpen, Defaults}
            << DefaultsUnchecked;
        QTest::newRow("no file keeps the check boxes")
            << false << QByteArray() << en << true << QStringList{CantOpen, Defaults}
            << DefaultsWithChecks;
        QTest::newRow("a good file")
            << true << FileOf(GoodLines) << en << false << none << Restored;
        QTest::newRow("LF line ends")
            << true << FileOf(GoodLines).replace("\r\n", "\n") << en << false << none << Restored;
        QTest::newRow("twelve lines")
            << true << FileOf(GoodLines + QStringList{"x", "y"}) << en << false << none << Restored;
        // A zero-byte file is written and opened, so unlike a missing file it gives only Defaults.
        QTest::newRow("empty file")
            << true << QByteArray() << en << true << defaults << DefaultsWithChecks;
        QTest::newRow("another program's file")
            << true << WithLine(1, QStringLiteral("Other - KV5270 multimeter control software"))
            << en << false << defaults << DefaultsUnchecked;
        QTest::newRow("title inside a longer line")
            << true
            << WithLine(1, QStringLiteral("## Ampelio - KV5270 multimeter control software ##"))
            << en << false << none << Restored;
        QTest::newRow("two lines")
            << true << FileOf(GoodLines.mid(0, 2)) << en << false << badFormat << DefaultsUnchecked;
        QTest::newRow("line 3 not numeric") << true << WithLine(3, QStringLiteral("Com2")) << en
                                            << false << badFormat << DefaultsUnchecked;
        QTest::newRow("line 3 at 2.5 is Com3")
            << true << WithLine(3, QStringLiteral("2.5")) << en << false << none << Restored;
        QTest::newRow("line 3 at 3.5 is 4") << true << WithLine(3, QStringLiteral("3.5")) << en
                                            << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 3 at 7") << true << WithLine(3, QStringLiteral("7")) << en << false
                                     << defaults << DefaultsUnchecked;
        QTest::newRow("line 3 at -1") << true << WithLine(3, QStringLiteral("-1")) << en << false
                                      << defaults << DefaultsUnchecked;
        // 1e10 reads as a number but exceeds 16 bits, so it falls back like an out-of-range port.
        QTest::newRow("line 3 beyond 16 bits") << true << WithLine(3, QStringLiteral("1e10")) << en
                                               << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 3 written as 0 for a typed port")
            << true << WithLine(3, QStringLiteral("0")) << en << false << none
            << With(Restored, [](Controls &c) { c.portIndex = 0; });
        QTest::newRow("line 4 at 0.4") << true << WithLine(4, QStringLiteral("0.4")) << en << false
                                       << defaults << DefaultsUnchecked;
        QTest::newRow("line 4 at 0.5")
            << true << WithLine(4, QStringLiteral("0.5")) << en << false << none
            << With(Restored, [](Controls &c) { c.delay = "1"; });
        QTest::newRow("line 4 at 65.4")
            << true << WithLine(4, QStringLiteral("65.4")) << en << false << none
            << With(Restored, [](Controls &c) { c.delay = "65"; });
        QTest::newRow("line 4 at 65.5") << true << WithLine(4, QStringLiteral("65.5")) << en
                                        << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 4 at 2.6")
            << true << WithLine(4, QStringLiteral("2.6")) << en << false << none
            << With(Restored, [](Controls &c) { c.delay = "3"; });
        QStringList comma = GoodLines;
        comma[3] = QStringLiteral("2,6");
        comma[5] = QStringLiteral("1,5");
        comma[6] = QStringLiteral("-2,5");
        QTest::newRow("comma locale") << true << FileOf(comma) << QStringLiteral("de_DE") << false
                                      << none << With(Restored, [](Controls &c) {
                                             c.delay = "3";
                                             c.maximum = "1,5";
                                             c.minimum = "-2,5";
                                         });
        // Under de_DE the dotted 1.5 and -2.5 are not numbers, so the whole restore falls back
        // with only Defaults.
        QTest::newRow("dot under a comma locale")
            << true << FileOf(GoodLines) << QStringLiteral("de_DE") << false << defaults
            << DefaultsUnchecked;
        QTest::newRow("line 5 at 9999.5") << true << WithLine(5, QStringLiteral("9999.5")) << en
                                          << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 5 at 100000") << true << WithLine(5, QStringLiteral("100000")) << en
                                          << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 5 at 0") << true << WithLine(5, QStringLiteral("0")) << en << false
                                     << defaults << DefaultsUnchecked;
        QTest::newRow("line 5 at 12.5 is 12")
            << true << WithLine(5, QStringLiteral("12.5")) << en << false << none
            << With(Restored, [](Controls &c) { c.count = "12"; });
        // A threshold line that reads as a number is kept exactly as written, blanks included.
        QTest::newRow("line 6 kept with its blanks")
            << true << WithLine(6, QStringLiteral(" 12.5 ")) << en << false << none
            << With(Restored, [](Controls &c) { c.maximum = " 12.5 "; });
        QTest::newRow("line 6 longer than typing allows, kept whole")
            << true << WithLine(6, QStringLiteral("  -12.5  ")) << en << false << none
            << With(Restored, [](Controls &c) { c.maximum = "  -12.5  "; });
        QTest::newRow("line 5 of four digits")
            << true << WithLine(5, QStringLiteral("9999")) << en << false << none
            << With(Restored, [](Controls &c) { c.count = "9999"; });
        // Text after the number makes the line unreadable, and the restore falls back with only
        // Defaults.
        QTest::newRow("line 6 with a unit") << true << WithLine(6, QStringLiteral("12 V")) << en
                                            << false << defaults << DefaultsUnchecked;
        QTest::newRow("line 8 at 2 sets the box")
            << true << WithLine(8, QStringLiteral("2")) << en << false << none << Restored;
        QTest::newRow("line 8 at 0.0 clears the box")
            << true << WithLine(8, QStringLiteral("0.0")) << en << false << none
            << With(Restored, [](Controls &c) { c.maxChecked = false; });
        QTest::newRow("line 9 a letter")
            << true << WithLine(9, QStringLiteral("x")) << en << false << defaults
            << With(DefaultsUnchecked, [](Controls &c) { c.maxChecked = true; });
        QTest::newRow("nine lines: checks from the file, the rest defaults")
            << true << FileOf(GoodLines.mid(0, 9)) << en << true << defaults
            << With(DefaultsWithChecks, [](Controls &c) { c.minChecked = false; });
        // Bytes that are not text give only Defaults, with no format message.
        QTest::newRow("binary") << true << QByteArray("\x00\xff\xfe\x01\r\n\x80", 7) << en << false
                                << defaults << DefaultsUnchecked;
        QTest::newRow("a line beyond 1 MiB is unreadable")
            << true << QByteArray(3 << 20, 'A') + FileOf(GoodLines) << en << false << defaults
            << DefaultsUnchecked;
    }

    void restore() {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, file);
        QFETCH(QString, locale);
        QFETCH(bool, checkedBefore);
        QFETCH(QStringList, messages);
        QFETCH(Controls, expected);

        // Set after init, so the row's locale governs how numbers are parsed.
        QLocale::setDefault(QLocale(locale));
        // Only rows with fileExists write, so a missing file and a zero-byte file are separate
        // cases.
        if (fileExists)
            WriteFile(file);
        ScriptedPrompts prompts;
        KeptStorageView view;
        // Both boxes are set before the restore, so a row can show whether the fallback changed
        // them.
        view.settings.maxChecked = view.settings.minChecked = checkedBefore;
        // A temporary ParametersFile; its results survive only in the view and the prompts.
        ParametersFile(view, prompts, ParPath()).RestoParameters();

        QCOMPARE(prompts.Messages(), messages);
        // Every prompt a restore shows must be critical with a single OK button.
        for (const ShownPrompt &prompt : std::as_const(prompts.shown)) {
            QCOMPARE(prompt.icon, PromptIcon::Critical);
            QCOMPARE(prompt.buttons, PromptButtons::Ok);
        }
        CompareControls(view.settings, expected);
    }

    // Each box written raises its Change handling: what was read before a bad line first, in
    // the file's order, then the defaults over it. The start-up clears the marks they leave.
    void restoreRaisesEachBoxChangeInOrder_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<EntryBox>>("changes");
        // The window starts with the delay and count defaults, "1" and "100", and the
        // thresholds "0": a box written with the text it holds raises nothing.
        const QList<EntryBox> all{EntryBox::Delay, EntryBox::Count, EntryBox::Max, EntryBox::Min};
        const QList<EntryBox> thresholds{EntryBox::Max, EntryBox::Min};
        QTest::newRow("a good file") << FileOf(GoodLines) << all;
        QTest::newRow("nine lines") << FileOf(GoodLines.mid(0, 9)) << all + all;
        QTest::newRow("bad count")
            << WithLine(5, QStringLiteral("0"))
            << QList<EntryBox>{EntryBox::Delay, EntryBox::Delay} + thresholds;
        // The file falls back before any box is read, so only the thresholds, whose defaults
        // differ from the window's start, raise.
        QTest::newRow("another program's file")
            << WithLine(1, QStringLiteral("Other - KV5270 multimeter control software"))
            << thresholds;
    }
    void restoreRaisesEachBoxChangeInOrder() {
        QFETCH(QByteArray, file);
        QFETCH(QList<EntryBox>, changes);
        WriteFile(file);
        ScriptedPrompts prompts;
        Program program(prompts, m_folder.path());
        // Attached before Start, so it records every change the restore raises.
        QSignalSpy changed(&program.MainWindow(), &MainForm::EntryChanged);
        program.Start();
        QList<EntryBox> raised;
        // The first argument of each recorded signal is the box it names.
        for (const QList<QVariant> &change : std::as_const(changed))
            raised << change.first().value<EntryBox>();
        QCOMPARE(raised, changes);
        QCOMPARE(program.EntryChecks().MaxChanged, qint16(0));
        QCOMPARE(program.EntryChecks().MinChanged, qint16(0));
        QCOMPARE(program.EntryChecks().CountChanged, qint16(0));
        QCOMPARE(program.EntryChecks().DelayChanged, qint16(0));
    }

    // The window takes a restored threshold whole, however long, and a set of settings that
    // names no port keeps the name typed into the port list.
    void theWindowShowsTheRestoredSettings() {
        WriteFile(WithLine(6, QStringLiteral("  -12.5  ")));
        ScriptedPrompts prompts;
        MainForm window(prompts);
        window.FillMainFormText();
        ParametersFile(window, prompts, ParPath()).RestoParameters();
        // The long, blank-padded threshold restores without any prompt.
        QVERIFY(prompts.shown.isEmpty());
        CompareControls(window.Settings(),
                        With(Restored, [](Controls &c) { c.maximum = "  -12.5  "; }));

        // A typed name that is not in the list leaves no index, so Settings reports -1.
        window.findChild<QComboBox *>("ComboComx")->setEditText("/dev/ttyUSB0");
        SeriesSettings noAction = window.Settings();
        QCOMPARE(noAction.portIndex, -1);
        // The action index is -1 as well, so ApplySettings is given settings with no index at all.
        noAction.actionIndex = -1;
        window.ApplySettings(noAction);
        QCOMPARE(window.PortList().currentText(), QStringLiteral("/dev/ttyUSB0"));
        // Settings are unchanged by the round trip through ApplySettings, typed port name
        // included.
        QCOMPARE(window.Settings(), noAction);
    }

    void memoWritesTheTenLinesAndRestoresThem() {
        ScriptedPrompts prompts;
        KeptStorageView view;
        view.settings = Restored;
        // Writing Restored must give exactly the good file's bytes; reading them into a fresh view
        // must give Restored again.
        ParametersFile(view, prompts, ParPath()).MemoParameters();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(ReadFile(), FileOf(GoodLines));

        KeptStorageView next;
        ParametersFile(next, prompts, ParPath()).RestoParameters();
        QVERIFY(prompts.shown.isEmpty());
        CompareControls(next.settings, Restored);
    }

    void memoOfNoPortAndNoAction() {
        ScriptedPrompts prompts;
        KeptStorageView view;
        view.settings.portIndex = -1;
        view.settings.actionIndex = -1;
        ParametersFile(view, prompts, ParPath()).MemoParameters();
        // Split on LF, ten CR LF lines give eleven parts, the last one empty, and each part keeps
        // its CR.
        const QList<QByteArray> lines = ReadFile().split('\n');
        QCOMPARE(lines.size(), 11); // ten lines, each ended by CR LF
        // No port is written as a bare 0. Action -1 is written as -1 followed by a blank, its
        // minus in the place where " 1 " has its leading blank.
        QCOMPARE(lines.at(2), QByteArray("0\r"));
        QCOMPARE(lines.at(9), QByteArray("-1 \r"));
    }

    void memoThatCannotOpen_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder missing") << m_folder.filePath("missing/KV5270.PAR");
        QTest::newRow("a folder of that name") << m_folder.filePath("folder.PAR");
    }
    void memoThatCannotOpen() {
        QFETCH(QString, path);
        // Made in every row; in the second it already exists and mkdir just fails. The first row's
        // path lies in a folder that is never made.
        QDir(m_folder.path()).mkdir("folder.PAR");
        ScriptedPrompts prompts;
        KeptStorageView view;
        ParametersFile(view, prompts, path).MemoParameters();
        QCOMPARE(prompts.Messages(), QStringList{"Storing parameters|Can't open the file."});
        QCOMPARE(prompts.shown.first().icon, PromptIcon::Critical);
    }

    // The earlier file first restores silently. The memo then runs inside the limit's scope, so
    // the limit has ended when the file is read back.
    void memoOnAFullDiskKeepsTheEarlierFile() {
        const QByteArray earlier = WithLine(4, QStringLiteral("7"));
        WriteFile(earlier);
        ScriptedPrompts prompts;
        KeptStorageView view;
        ParametersFile parameters(view, prompts, ParPath());
        parameters.RestoParameters();
        QVERIFY(prompts.shown.isEmpty());
        {
            FileSizeLimit full(40);
            QVERIFY(full.IsActive());
            parameters.MemoParameters();
        }
        // A failed update prompts once, leaves the earlier bytes in place and leaves no other file
        // beside them.
        QCOMPARE(prompts.Messages(), QStringList{"Storing parameters|Error while updating."});
        QCOMPARE(ReadFile(), earlier);
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"KV5270.PAR"});
    }
};

QTEST_MAIN(TestParametersFile)
#include "tst_parametersfile.moc"
