// The control panel through the real main window and the simulated instrument: opening from
// the picture, what it shows, the commands of its controls, the range buttons, readings, and
// closing.
#include "ProgramFixture.h"
#include "panel/Ctrl5270.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// The four queries of a state read, in the order the instrument must receive them.
const QStringList StateQueries = {"F?", "M?", "R?", "D?"};
// A command that succeeded: the command, the state read and a reading.
QStringList Refreshed(const QString &command) {
    // For example, Refreshed("VO") gives VO, F?, M?, R?, D?, S?.
    return QStringList{command} + StateQueries + QStringList{"S?"};
}

} // namespace

// Each test function gets a fresh program and simulator from init, and cleanup destroys them, so
// no port, queued reply or record carries over.
class ControlPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_fixture.reset(); }

    void layout_data();
    void layout();
    void opensInVoltageOnManualRange3();
    void opensOnlyOnACountedClick_data();
    void opensOnlyOnACountedClick();
    void closing_data();
    void closing();
    void stateThatCannotBeReadKeepsThePanelShut();
    void commands_data();
    void commands();
    void rangeButtons_data();
    void rangeButtons();
    void rangeControls_data();
    void rangeControls();
    void tagOfDecibel();
    void noCouplingKeepsTheModeSelected();
    void failedStateReadKeepsTheUsersOption();
    void readingsWithMicroAndDegreeSigns_data();
    void readingsWithMicroAndDegreeSigns();
    void anotherOpeningLeavesThePanelItsPort();

private:
    ProgramFixture &F() { return *m_fixture; }
    // Clicks the picture; script runs while the panel is shown.
    void OpenPanel(const std::function<void(Ctrl5270 &)> &script);
    // The lines the simulator received, in order, since it was started or its records were last
    // cleared.
    QStringList Sent() const;
    // Finds the control by object name at any depth. It returns null if no widget has that name or
    // it has another type, and most callers use the result without checking.
    template <class Widget> static Widget *Control(Ctrl5270 &panel, const QString &name) {
        return panel.findChild<Widget *>(name);
    }

    std::unique_ptr<ProgramFixture> m_fixture;
};

void ControlPanelTest::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    F().simulator.SetPacing(false);
    // The panel shows the instrument's own reading in each function and range: exact ones.
    F().simulator.SetWandering(false);
    QVERIFY(F().Start());
}

void ControlPanelTest::OpenPanel(const std::function<void(Ctrl5270 &)> &script) {
    // The hook refers to script, which is valid only until OpenPanel returns, and runs with the
    // dialog while it is shown modally. A QVERIFY inside it returns only from the hook, recording
    // the failure and skipping the script.
    F().prompts.whileModalShown = [&](QDialog &dialog) {
        auto *panel = qobject_cast<Ctrl5270 *>(&dialog);
        QVERIFY(panel);
        QVERIFY(panel->isModal());
        script(*panel);
    };
    QWidget *picture = F().Child<QWidget>("Picture5270");
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
}

QStringList ControlPanelTest::Sent() const {
    QStringList sent;
    for (const ReceivedCommand &command : m_fixture->simulator.Commands())
        sent << QString::fromLatin1(command.line);
    return sent;
}

void ControlPanelTest::layout_data() {
    // Place in twips inside the enclosing frame or the window, and the caption.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");

    // The row name is also the control's object name.
    const auto row = [](const char *name, const char *parent, int left, int top, int width,
                        int height, const QString &caption) {
        QTest::newRow(name) << name << parent << QRect(left, top, width, height) << caption;
    };
    row("LabelZoneMesure", "Ctrl5270", 720, 360, 2295, 255, "Measurement value :");
    row("CadreMesure", "Ctrl5270", 120, 720, 3375, 735, "");
    row("ZoneMesure", "CadreMesure", 120, 240, 3135, 375, "1.2345 V");
    row("GroupeMode", "Ctrl5270", 120, 1560, 1335, 1455, "MODE");
    row("DCMode", "GroupeMode", 120, 240, 615, 375, "DC");
    row("ACMode", "GroupeMode", 120, 600, 615, 375, "AC");
    row("ACDCMode", "GroupeMode", 120, 960, 975, 375, "AC+DC");
    row("GroupeRange", "Ctrl5270", 1560, 1560, 1335, 1455, "RANGE");
    row("AUTOMode", "GroupeRange", 120, 360, 855, 255, "AUTO");
    row("AvanceM", "GroupeRange", 120, 840, 255, 375, "<");
    row("NumRange", "GroupeRange", 600, 960, 135, 255, "2");
    row("AvanceP", "GroupeRange", 960, 840, 255, 375, ">");
    row("GroupeBeep", "Ctrl5270", 3000, 2280, 735, 735, "Beep");
    row("BeepMode", "GroupeBeep", 240, 240, 255, 375, "");
    row("GroupeFunc", "Ctrl5270", 3840, 360, 3375, 1935, "FUNCTION");
    row("VoltOption", "GroupeFunc", 240, 360, 855, 495, "VOLT");
    row("DBOption", "GroupeFunc", 1200, 360, 735, 495, "dB");
    row("DIODEOption", "GroupeFunc", 2160, 360, 975, 495, "DIODE");
    row("AMPOption", "GroupeFunc", 240, 840, 855, 495, "AMP");
    row("mAMPOption", "GroupeFunc", 1200, 840, 855, 495, "mAMP");
    row("OHMOption", "GroupeFunc", 240, 1440, 855, 375, "OHM");
    row("TFOption", "GroupeFunc", 1200, 1440, 855, 375, "TF");
    row("TCOption", "GroupeFunc", 2160, 1440, 855, 375, "TC");
    row("GroupeDisplay", "Ctrl5270", 3840, 2400, 3375, 615, "");
    row("HOLDMode", "GroupeDisplay", 120, 240, 855, 255, "HOLD");
    row("REFMode", "GroupeDisplay", 1080, 240, 1215, 255, "OFFSET");
    row("LockMode", "GroupeDisplay", 2280, 240, 975, 255, "Locked");
    row("BoutonAcq", "Ctrl5270", 240, 3240, 1695, 615, "Measure");
    row("BoutonSauve", "Ctrl5270", 2160, 3240, 1095, 615, "Save\rSetup");
    row("BoutonRestore", "Ctrl5270", 3480, 3240, 1215, 615, "Restore\rSetup");
    row("BoutonDetect", "Ctrl5270", 4920, 3240, 1095, 615, "State");
    row("BoutonFIN", "Ctrl5270", 6240, 3240, 975, 615, "Exit");
}

void ControlPanelTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    OpenPanel([&](Ctrl5270 &panel) {
        // Integer division by 15: the 7320 by 4065 twip panel must be 488 by 271 pixels, and
        // LabelZoneMesure at 720, 360, 2295, 255 must sit at 48, 24, 153, 17.
        QCOMPARE(panel.size(), QSize(7320 / 15, 4065 / 15));
        QWidget *control = Control<QWidget>(panel, name);
        QVERIFY(control);
        // The control's direct parent must carry the given name; for example, ZoneMesure sits
        // inside CadreMesure, not on the panel itself.
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15,
                                            twips.height() / 15));
        QString shown;
        // A frame's caption is its title and a label's is its text. A button's is its programText
        // property when that is set (so captions holding "\r" compare as given), otherwise its
        // text.
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            shown = frame->title();
        else if (auto *label = qobject_cast<QLabel *>(control))
            shown = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            shown = button->property("programText").isValid()
                        ? button->property("programText").toString()
                        : button->text();
        QCOMPARE(shown, caption);
    });
}

void ControlPanelTest::opensInVoltageOnManualRange3() {
    // AN then R+ leaves a manual range one above where AN alone puts it, so the panel must open on
    // range 3.
    F().simulator.PressKeys({"AN", "R+"});
    bool shown = false;
    OpenPanel([&](Ctrl5270 &panel) {
        shown = true;
        QCOMPARE(panel.windowTitle(), QStringLiteral("Ampelio - KV5270 mutimeter control panel"));
        QVERIFY(Control<QRadioButton>(panel, "VoltOption")->isChecked());
        QVERIFY(Control<QRadioButton>(panel, "DCMode")->isChecked());
        auto *numRange = Control<QLabel>(panel, "NumRange");
        QCOMPARE(numRange->text(), QStringLiteral("3"));
        QCOMPARE(numRange->property("tag").toString(), QStringLiteral("5"));
        auto *autoMode = Control<QCheckBox>(panel, "AUTOMode");
        QVERIFY(!autoMode->isChecked());
        QVERIFY(autoMode->isEnabled());
        QVERIFY(Control<QPushButton>(panel, "AvanceM")->isEnabled());
        QVERIFY(Control<QPushButton>(panel, "AvanceP")->isEnabled());
        QVERIFY(Control<QCheckBox>(panel, "HOLDMode")->isEnabled());
        // OFFSET starts disabled while HOLD is off; the commands rows turn on HD before clicking
        // it.
        QVERIFY(!Control<QCheckBox>(panel, "REFMode")->isEnabled());
        QVERIFY(Control<QCheckBox>(panel, "LockMode")->isChecked());
        QCOMPARE(Control<QLabel>(panel, "ZoneMesure")->text(), F().simulator.Panel().Reading());
        // While the panel is open, the picture stays disabled and the DDE item reads BUSY.
        QVERIFY(!F().Child<QWidget>("Picture5270")->isEnabled());
        QCOMPARE(F().Window().DdeItemText(), QStringLiteral("BUSY"));
        QVERIFY(F().simulator.Panel().KeysLocked());
        // Detection, the state read, then "L0" refreshed and one reading more.
        QCOMPARE(Sent(), QStringList{"I?"} + StateQueries + Refreshed("L0") + QStringList{"S?"});
        QVERIFY(F().prompts.Messages().isEmpty());
    });
    QVERIFY(shown);
}

void ControlPanelTest::opensOnlyOnACountedClick_data() {
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("opens");

    QTest::newRow("check of the box left passes") << "-5" << true;
    // With both bounds at 5 the entry check refuses the click and the panel never opens, while -5
    // below 5 passes.
    QTest::newRow("check fails, focus goes back") << "5" << false;
}

void ControlPanelTest::opensOnlyOnACountedClick() {
    QFETCH(QString, minimum);
    QFETCH(bool, opens);
    F().Entry("ZValMax")->setText(QStringLiteral("5"));
    F().Entry("ZValMin")->setText(minimum);
    // Focus must be in ZValMin before the click so leaving it runs that box's check; QTRY waits
    // for the focus to actually arrive.
    F().Entry("ZValMin")->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), F().Entry("ZValMin"));
    bool opened = false;
    OpenPanel([&](Ctrl5270 &) { opened = true; });
    QCOMPARE(opened, opens);
    // A refused click sends nothing at all to the instrument.
    QCOMPARE(Sent().isEmpty(), !opens);
}

void ControlPanelTest::closing_data() {
    QTest::addColumn<bool>("oneShot");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("ddeItem");

    // After closing, the DDE item reads READY in one-shot mode and stays BUSY in series mode,
    // whichever way the panel is closed.
    QTest::newRow("Exit, one-shot") << true << "Exit"
                                    << "READY";
    QTest::newRow("close box, one-shot") << true << "close box"
                                         << "READY";
    QTest::newRow("Exit, series") << false << "Exit"
                                  << "BUSY";
    QTest::newRow("close box, series") << false << "close box"
                                       << "BUSY";
}

void ControlPanelTest::closing() {
    QFETCH(bool, oneShot);
    QFETCH(QString, how);
    F().Window().SetOneShotChecked(oneShot);
    bool closed = false;
    OpenPanel([&](Ctrl5270 &panel) {
        if (how == QLatin1String("Exit"))
            Control<QPushButton>(panel, "BoutonFIN")->click();
        else
            panel.close();
        // Visibility is checked inside the hook, right after the close request and while the panel
        // object still exists.
        closed = !panel.isVisible();
    });
    QVERIFY(closed);
    // However it closes, the port must be released (handle -1) and the picture enabled again.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(F().Child<QWidget>("Picture5270")->isEnabled());
    QCOMPARE(F().Window().StatusLines().constLast(), QStringLiteral("Ready"));
    QTEST(F().Window().DdeItemText(), "ddeItem");
}

void ControlPanelTest::stateThatCannotBeReadKeepsThePanelShut() {
    // The identity is answered, the function reply is unknown.
    F().simulator.QueueRawReplies({"KV5270\x11", "volt\x11"});
    F().prompts.whileModalShown = [](QDialog &) { QFAIL("the panel opened"); };
    QWidget *picture = F().Child<QWidget>("Picture5270");
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    QCOMPARE(F().prompts.Messages(),
             QStringList{"Reading parameters|Can't get a correct instrument state.\rThe KV5270 "
                         "firmware version is perhaps lower than V1.08"});
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QVERIFY(picture->isEnabled());
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("READY"));
}

void ControlPanelTest::commands_data() {
    // Keys pressed at the instrument first, the control clicked, the command it sends.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("command");

    QTest::newRow("VoltOption") << QStringList{"OH"} << "VoltOption"
                                << "VO";
    QTest::newRow("AMPOption") << QStringList() << "AMPOption"
                               << "AM";
    QTest::newRow("mAMPOption") << QStringList() << "mAMPOption"
                                << "MA";
    QTest::newRow("OHMOption") << QStringList() << "OHMOption"
                               << "OH";
    QTest::newRow("DIODEOption") << QStringList() << "DIODEOption"
                                 << "DI";
    QTest::newRow("DBOption") << QStringList() << "DBOption"
                              << "DB";
    QTest::newRow("TCOption") << QStringList() << "TCOption"
                              << "TC";
    QTest::newRow("TFOption") << QStringList() << "TFOption"
                              << "TF";
    QTest::newRow("DCMode") << QStringList{"AC"} << "DCMode"
                            << "DC";
    QTest::newRow("ACMode") << QStringList() << "ACMode"
                            << "AC";
    QTest::newRow("ACDCMode sends AD") << QStringList() << "ACDCMode"
                                       << "AD";
    QTest::newRow("BeepMode checked") << QStringList() << "BeepMode"
                                      << "BY";
    QTest::newRow("BeepMode unchecked") << QStringList{"BY"} << "BeepMode"
                                        << "BN";
    QTest::newRow("HOLDMode checked") << QStringList() << "HOLDMode"
                                      << "HD";
    QTest::newRow("HOLDMode unchecked") << QStringList{"HD"} << "HOLDMode"
                                        << "O0";
    QTest::newRow("REFMode checked") << QStringList{"HD"} << "REFMode"
                                     << "O1";
    QTest::newRow("REFMode unchecked") << QStringList{"O1", "HD"} << "REFMode"
                                       << "O0";
    QTest::newRow("AUTOMode unchecked") << QStringList() << "AUTOMode"
                                        << "AN";
    QTest::newRow("AUTOMode checked") << QStringList{"AN"} << "AUTOMode"
                                      << "AY";
    QTest::newRow("LockMode unchecked") << QStringList() << "LockMode"
                                        << "L1";
}

void ControlPanelTest::commands() {
    QFETCH(QStringList, keys);
    QFETCH(QString, control);
    QFETCH(QString, command);
    F().simulator.PressKeys(keys);
    OpenPanel([&](Ctrl5270 &panel) {
        auto *button = Control<QAbstractButton>(panel, control);
        QVERIFY(button && button->isEnabled());
        // Clearing after opening leaves only the click's own traffic to compare.
        F().simulator.ClearRecords();
        button->click();
        // The redraw after it changes controls but sends nothing more.
        QCOMPARE(Sent(), Refreshed(command));
    });
}

void ControlPanelTest::rangeButtons_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");

    // AN alone leaves range 2 in voltage, as the hold row of rangeControls shows, so three R+
    // reach range 5, the top; at either end the arrow pointing outward sends nothing.
    const QStringList range5 = {"AN", "R+", "R+", "R+"};
    QTest::newRow("range 5: > sends nothing") << range5 << "AvanceP" << QStringList();
    QTest::newRow("range 5: < sends R-") << range5 << "AvanceM" << Refreshed("R-");
    QTest::newRow("range 1: < sends nothing")
        << QStringList{"AN", "R-"} << "AvanceM" << QStringList();
    QTest::newRow("range 1: > sends R+") << QStringList{"AN", "R-"} << "AvanceP" << Refreshed("R+");
    QTest::newRow("decibel opened: no tag, > sends nothing")
        << QStringList{"DB", "AN"} << "AvanceP" << QStringList();
}

void ControlPanelTest::rangeButtons() {
    QFETCH(QStringList, keys);
    QFETCH(QString, button);
    F().simulator.PressKeys(keys);
    OpenPanel([&](Ctrl5270 &panel) {
        F().simulator.ClearRecords();
        Control<QPushButton>(panel, button)->click();
        QTEST(Sent(), "sent");
    });
}

void ControlPanelTest::rangeControls_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("input");
    QTest::addColumn<bool>("autoChecked");
    QTest::addColumn<bool>("autoEnabled");
    QTest::addColumn<bool>("buttonsEnabled");
    QTest::addColumn<QString>("range");

    // Autorange with 20 on the input settles on range 3. Hold, AMP, DIODE, TC and TF each disable
    // the AUTO box and both arrows, whatever range they show.
    QTest::newRow("autorange 13") << QStringList() << 20.0 << true << true << false << "3";
    QTest::newRow("hold") << QStringList{"AN", "HD"} << 1.2345 << false << false << false << "2";
    QTest::newRow("AMP") << QStringList{"AM", "AN"} << 0.75 << false << false << false << "1";
    QTest::newRow("DIODE") << QStringList{"DI", "AN"} << 0.62 << false << false << false << "1";
    QTest::newRow("TC") << QStringList{"TC", "AN"} << 23.5 << false << false << false << "1";
    QTest::newRow("TF") << QStringList{"TF", "AN"} << 74.3 << false << false << false << "1";
}

void ControlPanelTest::rangeControls() {
    QFETCH(QStringList, keys);
    QFETCH(double, input);
    F().simulator.PressKeys(keys);
    // The input is set before opening, so the opening's own state read already sees the range it
    // leads to.
    F().simulator.SetInput(input);
    OpenPanel([&](Ctrl5270 &panel) {
        auto *autoMode = Control<QCheckBox>(panel, "AUTOMode");
        QTEST(autoMode->isChecked(), "autoChecked");
        QTEST(autoMode->isEnabled(), "autoEnabled");
        QTEST(Control<QPushButton>(panel, "AvanceM")->isEnabled(), "buttonsEnabled");
        QTEST(Control<QPushButton>(panel, "AvanceP")->isEnabled(), "buttonsEnabled");
        QTEST(Control<QLabel>(panel, "NumRange")->text(), "range");
    });
}

void ControlPanelTest::tagOfDecibel() {
    OpenPanel([&](Ctrl5270 &panel) {
        Control<QRadioButton>(panel, "DBOption")->click();
        QVERIFY(Control<QRadioButton>(panel, "DBOption")->isChecked());
        QCOMPARE(Control<QLabel>(panel, "NumRange")->property("tag").toString(),
                 QStringLiteral("5"));
        // Voltage's highest range still lets ">" step in decibel, once on a manual range.
        Control<QCheckBox>(panel, "AUTOMode")->click();
        QCOMPARE(Control<QLabel>(panel, "NumRange")->text(), QStringLiteral("1"));
        F().simulator.ClearRecords();
        Control<QPushButton>(panel, "AvanceP")->click();
        QCOMPARE(Sent(), Refreshed("R+"));
    });
}

void ControlPanelTest::noCouplingKeepsTheModeSelected() {
    F().simulator.PressKeys({"AC"});
    OpenPanel([&](Ctrl5270 &panel) {
        // In OHM the coupling buttons are disabled, but AC stays checked so the choice returns
        // with voltage.
        Control<QRadioButton>(panel, "OHMOption")->click();
        for (const char *mode : {"DCMode", "ACMode", "ACDCMode"})
            QVERIFY(!Control<QRadioButton>(panel, mode)->isEnabled());
        QVERIFY(Control<QRadioButton>(panel, "ACMode")->isChecked());
        Control<QRadioButton>(panel, "VoltOption")->click();
        QVERIFY(Control<QRadioButton>(panel, "ACMode")->isEnabled());
    });
}

void ControlPanelTest::failedStateReadKeepsTheUsersOption() {
    OpenPanel([&](Ctrl5270 &panel) {
        auto *zone = Control<QLabel>(panel, "ZoneMesure");
        const QString reading = zone->text();
        // "OH" is answered but not carried out; the function reply is then unknown.
        F().simulator.QueueRawReplies({"OK\x11", "ohm\x11"});
        F().simulator.ClearRecords();
        Control<QRadioButton>(panel, "OHMOption")->click();
        // No M?, R?, D? or S? follow the failed read, the user's OHM stays checked and the old
        // reading stays shown.
        QCOMPARE(Sent(), (QStringList{"OH", "F?"}));
        QVERIFY(Control<QRadioButton>(panel, "OHMOption")->isChecked());
        QCOMPARE(zone->text(), reading);
    });
}

void ControlPanelTest::readingsWithMicroAndDegreeSigns_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("shown");

    // "u" before a unit becomes the micro sign, and a trailing C or F becomes a degree sign before
    // it.
    QTest::newRow("micro") << "12.5 uA" << QStringLiteral("12.5 \u00B5A");
    QTest::newRow("degree C") << "23.5 C" << QStringLiteral("23.5 \u00B0C");
    QTest::newRow("degree F") << "75.2 F" << QStringLiteral("75.2 \u00B0F");
}

void ControlPanelTest::readingsWithMicroAndDegreeSigns() {
    QFETCH(QString, reading);
    OpenPanel([&](Ctrl5270 &panel) {
        F().simulator.QueueReadings({reading});
        Control<QPushButton>(panel, "BoutonAcq")->click();
        QTEST(Control<QLabel>(panel, "ZoneMesure")->text(), "shown");
    });
}

void ControlPanelTest::anotherOpeningLeavesThePanelItsPort() {
    OpenPanel([&](Ctrl5270 &panel) {
        const int handle = F().program->SerialPort().ComHandle;
        // A DDE command meanwhile finds the port busy.
        F().program->DdeFlags().DdeActive = -1;
        QCOMPARE(F().program->LinkProtocol().OpenAndDetect(), qint16(0));
        F().program->DdeFlags().DdeActive = 0;
        QCOMPARE(F().program->SerialPort().ComHandle, handle);
        F().simulator.ClearRecords();
        Control<QPushButton>(panel, "BoutonDetect")->click();
        // The panel's port is still open and in step, so State sends only the state read and a
        // reading, with no "I?" before it.
        QCOMPARE(Sent(), StateQueries + QStringList{"S?"});
        QVERIFY(F().prompts.Messages().isEmpty());
    });
}

QTEST_MAIN(ControlPanelTest)
#include "tst_controlpanel.moc"
