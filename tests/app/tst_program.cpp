// Start-up: the window's texts, the program-wide flags, and the window shown centred with the
// focus in the port choice.
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Drives one Program through Start and checks that start-up resets its flags, fills the window's
// texts and entry defaults, centres the window and puts the focus in the port choice.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // Every flag is set to a nonzero value before Start, so each zero checked afterwards shows
    // that Start cleared it rather than that it was never set.
    void start() {
        ScriptedPrompts prompts;
        QTemporaryDir filesFolder;
        // The temporary folder starts empty, so there is no parameters file to read; that is why
        // the two messages and the default entries are expected below.
        Program program(prompts, filesFolder.path());
        MainForm &window = program.MainWindow();
        // Left over from an earlier run of the same objects: start-up clears them all.
        window.DdeWriting = 1;
        program.DdeFlags().DdeActive = -1;
        program.AcquisitionFlags().AcqRunning = -1;
        program.AcquisitionFlags().ListNotSaved = -1;
        program.LinkProtocol().InstrumentPresent = 1;
        EntryValidation &validation = program.EntryChecks();
        validation.ValidationBusy = 1;
        validation.MaxChanged = 1;
        validation.MinChanged = 1;
        validation.CountChanged = 1;
        validation.DelayChanged = 1;

        program.Start();
        // Waiting for activation lets the show, the centring and the focus go through the event
        // loop before anything is measured.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Ampelio - KV5270 multimeter control software"));
        // The flags are qint16, and QCOMPARE needs both sides of the same type, hence the casts.
        QCOMPARE(window.DdeWriting, qint16(0));
        QCOMPARE(program.DdeFlags().DdeActive, qint16(0));
        QCOMPARE(program.AcquisitionFlags().AcqRunning, qint16(0));
        QCOMPARE(program.AcquisitionFlags().ListNotSaved, qint16(0));
        QCOMPARE(program.LinkProtocol().InstrumentPresent, qint16(0));
        QCOMPARE(validation.ValidationBusy, qint16(0));
        QCOMPARE(validation.MaxChanged, qint16(0));
        QCOMPARE(validation.MinChanged, qint16(0));
        QCOMPARE(validation.CountChanged, qint16(0));
        QCOMPARE(validation.DelayChanged, qint16(0));
        QCOMPARE(window.DdeItemText(), QStringLiteral("READY"));

        // Centred as a whole, frame included.
        const QRect screen = window.screen()->availableGeometry();
        // One pixel of slack covers the rounding when a size difference is halved: a 1920-wide
        // screen and an 801-wide frame leave 559.5 pixels on each side.
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);

        auto *ports = window.findChild<QComboBox *>(QStringLiteral("ComboComx"));
        // The focus lands through the event loop after activation, and with an editable combo box
        // it may sit in its line edit instead, so either one passes.
        QTRY_VERIFY(ports->hasFocus() || ports->lineEdit()->hasFocus());

        // A first start, without a parameters file: its two messages, then the defaults.
        QCOMPARE(prompts.Messages(),
                 QStringList({QStringLiteral("Reading parameters|Can't open the file."),
                              QStringLiteral("Reading parameters|Bad format of file ,\r"
                                             "default values assumed.")}));
        QCOMPARE(ports->currentText(), QStringLiteral("Com1"));
        QCOMPARE(window.EntryText(EntryBox::Delay), QStringLiteral("1"));
        QCOMPARE(window.EntryText(EntryBox::Count), QStringLiteral("100"));
        QCOMPARE(window.EntryText(EntryBox::Max), QStringLiteral("10"));
        QCOMPARE(window.EntryText(EntryBox::Min), QStringLiteral("-10"));
        QCOMPARE(window.ActionIndex(), 0);
        QVERIFY(!window.MaxThresholdChecked());
        QVERIFY(!window.MinThresholdChecked());
        QVERIFY(window.OneShotChecked());
        QVERIFY(window.StatusLines().isEmpty());
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
