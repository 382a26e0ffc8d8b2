// What keyboard users and assistive technologies (screen readers, braille displays) get of the
// windows: a name for every control that takes the focus, the status lines as text with a
// notification of each change, the picture as a button that Space and Enter press, F1 for the
// guide, and Escape or Ctrl+W for the windows the program adds.
#include "AccessibilityEvents.h"
#include "RecordingStatus.h"
#include "ScriptedPrompts.h"
#include "app/guide/GuideWindow.h"
#include "app/ports/DoctorDialog.h"
#include "app/ports/PortAssignmentDialog.h"
#include "app/window/MainForm.h"
#include "app/window/PictureBox.h"
#include "app/window/QtPrompts.h"
#include "link/DdeState.h"
#include "link/InstrumentState.h"
#include "link/Protocol.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"
#include "storage/FormFile.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// What a screen reader says a control is. A combo box's name is its current text on Linux:
// there the label it is the buddy of names it, else its description.
QString HeardName(QWidget *widget) {
    // Without an accessible interface the name is empty, so Unnamed counts the widget as unnamed.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return QString();
    // Only combo boxes take this path. The label relation wins over the description, and a combo
    // box with neither falls through to its own Name.
    if (qobject_cast<QComboBox *>(widget)) {
        const auto labels = accessible->relations(QAccessible::Label);
        // Each relation is a pair of an interface and a relation type, so first is the label's
        // interface, and its Name is what gets read out.
        if (!labels.isEmpty())
            return labels.first().first->text(QAccessible::Name);
        if (!accessible->text(QAccessible::Description).isEmpty())
            return accessible->text(QAccessible::Description);
    }
    return accessible->text(QAccessible::Name);
}

// Every control of window that the focus can reach, with its name as assistive technologies
// get it; the objects without an object name by their class.
QMap<QString, QString> FocusableNames(QWidget &window) {
    QMap<QString, QString> names;
    // findChildren searches recursively, so controls inside group boxes and other containers are
    // included as well.
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // A list view's viewport and a combo box's line edit take the focus for their owner.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&window) ||
            widget->focusProxy() || widget->isWindow() ||
            qobject_cast<QAbstractScrollArea *>(widget->parentWidget()))
            continue;
        // Keys are object names, or the class name when there is none. Two unnamed objects of the
        // same class share a key, and QMap::insert keeps only the later one of them.
        const QString key = widget->objectName().isEmpty()
                                ? QString::fromLatin1(widget->metaObject()->className())
                                : widget->objectName();
        // The QMap holds its keys in sorted order and compares by content, so the expected maps in
        // the tests do not depend on the order of the children.
        names.insert(key, HeardName(widget));
    }
    return names;
}

// The controls among FocusableNames that have no name.
QStringList Unnamed(QWidget &window) {
    QStringList unnamed;
    const QMap<QString, QString> names = FocusableNames(window);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Trimming means a name made only of spaces still counts as no name.
        if (it.value().trimmed().isEmpty())
            unnamed << it.key();
    }
    return unnamed;
}

} // namespace

// Each test gets a fresh MainForm with its texts filled in, built on scripted prompts, and the
// recorded accessibility events are cleared. Event checks therefore see only what the test itself
// caused.
class TestAccessibility : public QObject {
    Q_OBJECT

private:
    // It is declared before m_form, so the form is destroyed before the prompts it was given.
    ScriptedPrompts m_prompts;
    std::unique_ptr<MainForm> m_form;

    // Looks up a child of the form by object name, at any depth. It returns null when no child has
    // that name or the child is not of type T.
    template <class T = QWidget> T *Control(const char *name) const {
        return m_form->findChild<T *>(QLatin1String(name));
    }

private slots:
    void init() {
        // The prompts are replaced only after cleanup has destroyed the previous form, so no
        // living form still holds the old object.
        m_prompts = ScriptedPrompts();
        m_form = std::make_unique<MainForm>(m_prompts);
        // The texts are filled in before any test reads names, because the expected names below
        // are the texts the form shows.
        m_form->FillMainFormText();
        // Clearing here drops the events that building and filling the form raised.
        AccessibilityEvents().clear();
    }
    void cleanup() { m_form.reset(); }

    void everyControlOfTheMainWindowHasAName() {
        // Each key is an object name and each value the name a screen reader gives the control.
        const QMap<QString, QString> expected = {
            {"ComboComx", "Port selection"},
            {"ZTemps2Mesures", "Delay between 2 successive measures (unit : s)"},
            {"ZCompteMesures", "Count of measures"},
            {"BoutonSauve", "Store measurements"},
            {"ListMesures", "MEASUREMENTS"},
            {"BoutonRun", "Start one measure"},
            {"OneShootOption", "One-shot"},
            {"AboutButtom", "About"},
            {"Picture5270", "Instrument Control"},
            {"ZValMax", "Maximum"},
            {"ZValMin", "Minimum"},
            {"CheckVMax", "Maximum threshold"},
            {"CheckVMin", "Minimum threshold"},
            {"ChoixAction", "Action"},
            {"BoutonAide", "Guide"}};
        // Comparing whole maps also fails on an extra focusable control, so a new control needs
        // both a name and an entry here.
        QCOMPARE(FocusableNames(*m_form), expected);
        // The labels that name the boxes are their buddies.
        QCOMPARE(Control<QLabel>("LabelNreMesures")->buddy(), Control("ZCompteMesures"));
        // The picture is named through its buddy label. Its Button role is what the key and press
        // tests below depend on.
        QCOMPARE(Control<QLabel>("LabelImage")->buddy(), Control("Picture5270"));
        QCOMPARE(QAccessible::queryAccessibleInterface(Control("Picture5270"))->role(),
                 QAccessible::Button);
    }

    void theListIsNamedByItsTitle() {
        // The list's accessible name follows whatever title is set at run time.
        m_form->SetListTitle(QStringLiteral("MEASUREMENTS (V, s)"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(Control("ListMesures"))->text(QAccessible::Name),
            QStringLiteral("MEASUREMENTS (V, s)"));
    }

    void statusLinesAreTextThatAnnouncesItsChanges() {
        QWidget *area = Control("StatusArea");
        QVERIFY(area);
        // The status area never takes the focus, so it must be a child in the window's accessible
        // tree for a screen reader to reach it.
        QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form.get());
        QAccessibleInterface *status = QAccessible::queryAccessibleInterface(area);
        // An index of minus one would mean the status area is not among the window's accessible
        // children.
        QVERIFY(window->indexOfChild(status) >= 0);
        QCOMPARE(status->role(), QAccessible::StatusBar);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Status"));
        QAccessibleTextInterface *text = status->textInterface();
        QVERIFY(text);

        m_form->ShowStatus(QStringLiteral("Opening Com1 in progress..."));
        // The second line is joined to the first with a newline, so its insertion event carries a
        // leading newline.
        m_form->ShowStatus(QStringLiteral("Failed opening Com1:"));
        const QString both = QStringLiteral("Opening Com1 in progress...\nFailed opening Com1:");
        QCOMPARE(text->text(0, text->characterCount()), both);
        QCOMPARE(status->text(QAccessible::Value), both);
        // Clearing removes the whole text in one TextRemoved event that holds both lines.
        m_form->ClearStatus();
        QCOMPARE(text->characterCount(), 0);

        // Only events of the status area are kept; events of other objects raised by these calls
        // are ignored.
        QList<QPair<QAccessible::Event, QString>> told;
        for (const AccessibilityEvent &event : std::as_const(AccessibilityEvents())) {
            if (event.object == area)
                told.append({event.type, event.text});
        }
        const QList<QPair<QAccessible::Event, QString>> expected = {
            {QAccessible::TextInserted, "Opening Com1 in progress..."},
            {QAccessible::TextInserted, "\nFailed opening Com1:"},
            {QAccessible::TextRemoved, both}};
        QCOMPARE(told, expected);
    }

    void everyControlOfTheControlPanelHasAName() {
        RS232 serial;
        RecordingStatus window;
        DdeState dde;
        // The panel is built over a protocol on an RS232 object and a recording status window, and
        // nothing in this test opens the port.
        Protocol link(serial, window, m_prompts, dde);
        InstrumentState state(link);
        QTemporaryDir folder;
        // The setup file lies in a temporary folder that is removed when the test ends.
        InstrumentSetupFile setup(folder.filePath(QStringLiteral("KV5270.CFG")), state, m_prompts);
        Ctrl5270 panel(link, state, setup);
        // As with the main form in init, the texts are filled in before the names are checked.
        panel.FillFormText();
        QCOMPARE(Unnamed(panel), QStringList());
        const QMap<QString, QString> names = FocusableNames(panel);
        QCOMPARE(names.value("AvanceM"), QStringLiteral("Range down"));
        QCOMPARE(names.value("AvanceP"), QStringLiteral("Range up"));
        QCOMPARE(names.value("BeepMode"), QStringLiteral("Beep"));
        QCOMPARE(names.value("BoutonRestore"), QStringLiteral("Restore Setup"));
        QCOMPARE(names.value("ACDCMode"), QStringLiteral("AC+DC"));
        // The count fails when a focusable control is added to the panel or dropped from it, so it
        // must follow changes to the panel.
        QCOMPARE(names.size(), 23);
    }

    void everyControlOfTheChooserHasAName() {
        QTemporaryDir folder;
        QString savePath;
        FormFile chooser(m_prompts, savePath, folder.path());
        const QMap<QString, QString> expected = {
            {"Drive5270", "Drive"},      {"Dir5270", "Directory"}, {"ListeFile5270", "Files"},
            {"TextNomFic", "File Name"}, {"BoutonOKFile", "OK"},   {"BoutonNoFile", "Cancel"}};
        // Each control of the file chooser is compared by object name with its expected name.
        QCOMPARE(FocusableNames(chooser), expected);
    }

    // The message and input boxes are Qt's own; the windows the program adds are its.
    void everyControlOfTheDialogsHasAName_data() {
        // Each row names one kind of window to open and inspect.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("message box") << "message box";
        QTest::newRow("input box") << "input box";
        QTest::newRow("port assignment") << "port assignment";
        QTest::newRow("connection doctor") << "connection doctor";
        QTest::newRow("guide") << "guide";
    }
    void everyControlOfTheDialogsHasAName() {
        QFETCH(QString, dialog);
        QtPrompts prompts;
        // Starting as "not shown" makes a box that never appears fail the final comparison,
        // instead of passing with an empty list.
        QStringList unnamed{QStringLiteral("not shown")};
        const auto inspectModal = [&] {
            // It is queued before the blocking call, so it runs from the event loop of the modal
            // box once the box is up. If no modal widget is active, unnamed keeps "not shown".
            QTimer::singleShot(0, this, [&] {
                QWidget *shown = QApplication::activeModalWidget();
                if (!shown)
                    return;
                unnamed = Unnamed(*shown);
                // Closing the box is what lets the blocking MessageBox or InputBox call return.
                shown->close();
            });
        };
        if (dialog == "message box") {
            inspectModal();
            prompts.MessageBox(PromptIcon::Question, PromptButtons::YesNo,
                               QStringLiteral("Storing measures"),
                               QStringLiteral("Do you wish a file header ?"));
        } else if (dialog == "input box") {
            inspectModal();
            prompts.InputBox(QStringLiteral("Storing measures"),
                             QStringLiteral("Title (optional) included in the file header,"),
                             QString());
        } else if (dialog == "port assignment") {
            // Dialogs the program adds are inspected without being shown, since FocusableNames
            // asks isVisibleTo, which counts children that would show with the window.
            PortAssignmentDialog assign(2, QString(),
                                        {{"/dev/serial/by-id/usb-FTDI", "FT232R", "/dev/ttyUSB0"}});
            unnamed = Unnamed(assign);
        } else if (dialog == "connection doctor") {
            // The two strings fill the first two fields, and the rest are set by name below.
            Diagnosis diagnosis{"No permission: group dialout", "Ampelio: cannot open Com1"};
            diagnosis.explanation = QStringLiteral("cannot open Com1 (/dev/ttyS0): no permission");
            diagnosis.portName = QStringLiteral("Com1");
            diagnosis.command = QStringLiteral("sudo usermod -aG dialout alice");
            DoctorDialog doctor(diagnosis);
            unnamed = Unnamed(doctor);
            // The command field is named by its label, colon included.
            QCOMPARE(FocusableNames(doctor).value("Command"), QStringLiteral("Command:"));
        } else {
            QTemporaryDir folder;
            QFile guide(folder.filePath(QStringLiteral("Ampelio.htm")));
            QVERIFY(guide.open(QIODevice::WriteOnly));
            // A minimal page is enough for the guide window to have a file to load.
            guide.write("<html><body><h1>Ampelio</h1></body></html>");
            guide.close();
            GuideWindow window(guide.fileName());
            unnamed = Unnamed(window);
            // The window itself is named as well as its controls.
            QCOMPARE(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name),
                     QStringLiteral("Guide"));
        }
        QCOMPARE(unnamed, QStringList());
    }

    void keysOnThePictureOpenThePanel_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Each row is a key with its modifiers; keypad Enter carries KeypadModifier, as real
        // keypad presses do.
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void keysOnThePictureOpenThePanel() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // The form must be shown and active before setFocus can give the picture the focus.
        m_form->ShowCentred();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QWidget *picture = Control("Picture5270");
        picture->setFocus(Qt::TabFocusReason);
        QVERIFY(picture->hasFocus());
        QSignalSpy opened(m_form.get(), &MainForm::PictureClicked);
        QTest::keyClick(picture, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One press opens the panel exactly once.
        QCOMPARE(opened.count(), 1);
        // Other keys and a repeating key do not open it (again).
        QTest::keyClick(picture, Qt::Key_A);
        // Tracing the count: 1 after the click, Key_A adds 0, this press adds 1, and the repeat
        // adds 0, which gives 2.
        QTest::keyPress(picture, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The last argument marks the event as an auto-repeat.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        QApplication::sendEvent(picture, &repeat);
        QCOMPARE(opened.count(), 2);
    }

    // A window, which a screen reader announces as a frame, not a filler; its controls keep
    // their own roles.
    void theMainWindowIsAWindow() {
        // The form's role is checked alongside its controls, so a change to one does not hide a
        // change to the other.
        QCOMPARE(QAccessible::queryAccessibleInterface(m_form.get())->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(Control("BoutonRun"))->role(),
                 QAccessible::Button);
        QCOMPARE(QAccessible::queryAccessibleInterface(Control("StatusArea"))->role(),
                 QAccessible::StatusBar);
    }

    // Escape, Exit or the window's close: the focus comes back to the picture.
    void theFocusComesBackToThePictureWhenThePanelCloses() {
        m_form->ShowCentred();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QWidget *picture = Control("Picture5270");
        picture->setFocus(Qt::TabFocusReason);
        // Disabling the focused picture moves the focus away from it, and enabling it again must
        // bring the focus back.
        m_form->SetPictureEnabled(false);
        QVERIFY(!picture->hasFocus());
        m_form->SetPictureEnabled(true);
        QVERIFY(picture->hasFocus());
        // Enabling it again when it was not disabled moves nothing.
        Control("ZCompteMesures")->setFocus(Qt::TabFocusReason);
        // The picture is already enabled here, so the focus stays on the count box.
        m_form->SetPictureEnabled(true);
        QVERIFY(Control("ZCompteMesures")->hasFocus());
    }

    void thePictureIsPressedAsAButton() {
        m_form->ShowCentred();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QSignalSpy opened(m_form.get(), &MainForm::PictureClicked);
        // Widgets without actions have no action interface, which the QVERIFY below catches before
        // it is used.
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(Control("Picture5270"))->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.count(), 1);
        // Pressing through the accessibility action leaves the focus on the picture.
        QVERIFY(Control("Picture5270")->hasFocus());
        // Locked during an acquisition, as a click is.
        m_form->LockMainControls();
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.count(), 1);
    }

    void f1OpensTheGuide() {
        QList<QUrl> opened;
        // The opener is replaced so the URL is recorded instead of opened; returning true reports
        // success.
        m_form->Guide().openDocument = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        qunsetenv("WinDir");
        m_form->ShowCentred();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // F1 goes to whatever control has the focus, so the shortcut works from any of them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toLocalFile().endsWith(QStringLiteral("/Ampelio.htm")));
        // Not while an acquisition has the Guide button disabled.
        m_form->LockMainControls();
        // After the lock, F1 is sent to the form itself, and still nothing opens.
        QTest::keyClick(m_form.get(), Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
    }

    void theGuideWindowClosesWithItsKeys_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void theGuideWindowClosesWithItsKeys() {
        QFETCH(QKeySequence, keys);
        QTemporaryDir folder;
        QFile guide(folder.filePath(QStringLiteral("Ampelio.htm")));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write("<html><body><p>Guide</p></body></html>");
        guide.close();
        // The QPointer turns null when the window deletes itself, which QTRY_VERIFY waits for.
        // With the form as parent, a window left open is deleted in cleanup along with the form.
        QPointer<GuideWindow> window = new GuideWindow(guide.fileName(), m_form.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Each row's key sequence is sent to the active guide window.
        QTest::keySequence(window, keys);
        // It frees itself once closed.
        QTRY_VERIFY(!window);
    }
};

// QTEST_MAIN makes the application object and runs each private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
