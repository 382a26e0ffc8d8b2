// The main window: its controls as laid out, its texts, the status area, the DDE item writer,
// the locking of the entry controls, About, Guide and the events it passes on.
#include "ScriptedPrompts.h"
#include "app/window/MainForm.h"
#include "app/window/TypingLimit.h"
#include "common/ProgramFont.h"
#include "common/Prompts.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <memory>

// Registered so EntryBox can serve as a data column and be read back from signal spies with
// value<EntryBox>().
Q_DECLARE_METATYPE(EntryBox)

class TestMainForm : public QObject {
    Q_OBJECT

private:
    // Records the prompts the form would show instead of showing them. init replaces it before
    // every test, so shown starts empty.
    ScriptedPrompts m_prompts;
    // Held here so cleanup can destroy each form before the next init builds a new one.
    std::unique_ptr<MainForm> m_form;

    // Finds a descendant by object name. A missing control stops the whole run with qFatal, so no
    // check ever goes on with a null pointer.
    template <class T = QWidget> T *Control(const QString &name) const {
        auto *control = m_form->findChild<T *>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    static QString TextOf(QWidget *control) {
        // Buttons are compared by their "programText" property rather than their shown text. The
        // shown text turns a lone CR into a line break, as fillMainFormText checks.
        if (auto *button = qobject_cast<QPushButton *>(control))
            return button->property("programText").toString();
        if (auto *check = qobject_cast<QCheckBox *>(control))
            return check->text();
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        if (auto *entry = qobject_cast<QLineEdit *>(control))
            return entry->text();
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentText();
        // Any other kind of control, such as a list or a frame, compares as an empty text.
        return QString();
    }

private slots:
    void init() {
        // Fresh prompts and a fresh form for every test, so no click, entry or lock carries over
        // from the one before.
        m_prompts = ScriptedPrompts();
        m_form = std::make_unique<MainForm>(m_prompts);
        // Texts and list entries come from FillMainFormText rather than from the constructor, so
        // each test starts with them filled.
        m_form->FillMainFormText();
    }
    void cleanup() { m_form.reset(); }

    void window() {
        QCOMPARE(m_form->objectName(), QStringLiteral("MAINFORM"));
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Ampelio - KV5270 multimeter control software"));
        // Client area 8970 x 5370 twips, not resizable, minimize but no maximize button.
        QCOMPARE(m_form->minimumSize(), QSize(598, 358));
        // An equal minimum and maximum size is what keeps the window from being resized. The twips
        // are divided by 15, so 8970 / 15 = 598 and 5370 / 15 = 358.
        QCOMPARE(m_form->maximumSize(), QSize(598, 358));
        QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_form->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(m_form->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(m_form->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(m_form->font().pointSizeF(), 8.25);
        QVERIFY(m_form->font().bold());
        // QFontInfo reports the face actually used, so the requested family has to resolve to this
        // one on the machine running the test.
        QCOMPARE(QFontInfo(m_form->font()).family(), QStringLiteral("Liberation Sans"));
    }

    void controls_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("bold");

        // Positions and sizes are given in twips and divided by 15 with integer division. For
        // example, ComboComx at 6840, 480 with size 1815 x 315 becomes QRect(456, 32, 121, 21).
        auto row = [](const char *name, const char *cls, int l, int t, int w, int h,
                      const QString &text, bool shown = true, bool enabled = true,
                      int maxLength = 0, bool bold = true) {
            QTest::newRow(name) << QString::fromLatin1(cls) << QRect(l / 15, t / 15, w / 15, h / 15)
                                << text << shown << enabled << maxLength << bold;
        };
        row("ComboComx", "QComboBox", 6840, 480, 1815, 315, QString());
        row("ZTemps2Mesures", "QLineEdit", 7800, 1680, 375, 285, "1", true, true, 2);
        row("ZCompteMesures", "QLineEdit", 7680, 2280, 615, 285, "100", true, true, 4);
        // The lone CR is compared exactly as written, because TextOf reads programText for
        // buttons.
        row("BoutonSauve", "QPushButton", 7200, 4560, 1455, 495, " Store\rmeasurements");
        row("ListMesures", "QListWidget", 2640, 480, 2055, 4710, QString());
        row("BoutonRun", "QPushButton", 5040, 4560, 1935, 495, "Start one measure");
        // The DDE item exists as a child of the form, but it is hidden and disabled.
        row("ZoneDDE", "QLineEdit", 7080, 960, 1455, 375, "READY", false, false);
        // The class name is read from the meta-object, so the class must be declared with its own
        // Q_OBJECT to match.
        row("OneShootOption", "CaptionLeftCheckBox", 7200, 3960, 1215, 255, "One-shot");
        row("AboutButtom", "QPushButton", 840, 4800, 1335, 495, "About", true, true, 0, false);
        row("Picture5270", "PictureBox", 4920, 480, 1740, 930, QString());
        row("ZValMax", "QLineEdit", 5280, 3120, 855, 285, "0", true, true, 7);
        row("ZValMin", "QLineEdit", 5280, 3960, 855, 285, "0", true, true, 7);
        row("CheckVMax", "QCheckBox", 6360, 3120, 255, 255, QString());
        row("CheckVMin", "QCheckBox", 6360, 3960, 255, 255, QString());
        row("ChoixAction", "QComboBox", 7200, 3120, 1215, 315, QString());
        row("BoutonAide", "QPushButton", 840, 4200, 1335, 495, "Guide");
        row("TitreMesure", "QLabel", 2520, 240, 2295, 255, "MEASUREMENTS", true, true, 0, false);
        row("LabelImage", "QLabel", 4920, 240, 1695, 255, "Instrument Control");
        row("LabelComm", "QLabel", 6960, 240, 1815, 255, "Port selection");
        row("LabelT2Mesures", "QLabel", 5280, 1680, 2535, 375,
            "Delay between 2 successive measures (unit : s)");
        row("LabelNreMesures", "QLabel", 5520, 2280, 1815, 255, "Count of measures");
        row("LabelVMax", "QLabel", 5280, 2880, 855, 255, "Maximum", true, true, 0, false);
        row("LabelAction", "QLabel", 7200, 2880, 735, 255, "Action", true, true, 0, false);
        row("LabelVMin", "QLabel", 5280, 3720, 855, 255, "Minimum", true, true, 0, false);
        row("Shape1", "QFrame", 2400, 120, 6495, 5175, QString());
        row("Shape3", "QFrame", 4920, 1560, 3855, 3615, QString());
    }
    void controls() {
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QFETCH(int, maxLength);
        QFETCH(bool, bold);

        // The row's tag doubles as the control's object name, so one table drives both the lookup
        // and the expectations.
        QWidget *control = Control(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(control->parentWidget(), m_form.get());
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(TextOf(control), text);
        QCOMPARE(!control->isHidden(), shown);
        QCOMPARE(control->isEnabled(), enabled);
        // A maxLength of 0 means no limit is checked. The limit is read from the TypingLimit
        // validator, which typingLimit shows lets text written by the program run longer.
        if (auto *entry = qobject_cast<QLineEdit *>(control); entry && maxLength > 0)
            QCOMPARE(qobject_cast<const TypingLimit *>(entry->validator())->Limit(), maxLength);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
    }

    void kinds() {
        // The port list is editable so a port name can be typed in, as portText checks; the action
        // list is not.
        QVERIFY(Control<QComboBox>("ComboComx")->isEditable());
        QVERIFY(!Control<QComboBox>("ChoixAction")->isEditable());
        QVERIFY(Control<QCheckBox>("OneShootOption")->isChecked());
        QVERIFY(!Control<QCheckBox>("CheckVMax")->isChecked());
        QVERIFY(!Control<QCheckBox>("CheckVMin")->isChecked());
        QCOMPARE(Control("Picture5270")->cursor().shape(), Qt::CrossCursor);
        QVERIFY(!Control<QLabel>("Picture5270")->pixmap().isNull());
        QCOMPARE(Control<QLabel>("TitreMesure")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(Control<QLabel>("LabelT2Mesures")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(Control<QLabel>("LabelNreMesures")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        // The outlines must not take the clicks meant for the controls inside them.
        QVERIFY(Control("Shape1")->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(Control("Shape3")->testAttribute(Qt::WA_TransparentForMouseEvents));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // childAt at the box's centre must return the box itself, not a Shape frame lying over it.
        QCOMPARE(m_form->childAt(Control("ZValMax")->geometry().center()), Control("ZValMax"));
        // For the list, the widget under the point is its viewport rather than the list object.
        QCOMPARE(m_form->childAt(Control("ListMesures")->geometry().center()),
                 Control<QListWidget>("ListMesures")->viewport());
    }

    void labelsLieBelowTheControls() {
        // children() lists siblings in stacking order, so a lower index means drawn further back.
        const QObjectList stacking = m_form->children(); // bottom first
        int overlaps = 0;
        // The status lines lie behind everything.
        QCOMPARE(stacking.first(), Control("StatusArea"));
        // Every label overlapping a control must come before it in the stacking. Other labels, the
        // Shape frames and the status area are left out of the check.
        for (QLabel *label : m_form->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            for (QWidget *control : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (qobject_cast<QLabel *>(control) || control->objectName().startsWith("Shape") ||
                    control == Control("StatusArea") ||
                    !control->geometry().intersects(label->geometry()))
                    continue;
                ++overlaps;
                QVERIFY2(stacking.indexOf(label) < stacking.indexOf(control),
                         qPrintable(label->objectName() + " over " + control->objectName()));
            }
        }
        // The lower bound makes sure the stacking check actually ran on real overlaps.
        QVERIFY(overlaps >= 3); // LabelComm, LabelAction and TitreMesure touch their controls
    }

    void oneShotCaptionLeftBoxRight() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto *option = Control<QCheckBox>("OneShootOption");
        // The grab holds only the option's own pixels, with x starting at 0 on its left edge.
        const QImage shot = option->grab().toImage();
        const int indicatorWidth = option->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        // The caption's dark red ink, and everything that is not background.
        int captionLeft = shot.width(), captionRight = -1, inkRight = -1;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Dark red means red above 120 with green and blue below 90. The caption colour
                // 192,0,0 passes, and the grey 192,192,192 does not.
                if (c.red() > 120 && c.green() < 90 && c.blue() < 90) {
                    captionLeft = qMin(captionLeft, x);
                    captionRight = qMax(captionRight, x);
                }
                if (c != QColor(192, 192, 192))
                    inkRight = qMax(inkRight, x);
            }
        }
        // The caption must start within 2 pixels of the left edge and end before the last
        // indicator width, where the box is drawn.
        QVERIFY2(captionLeft <= 2, qPrintable(QString::number(captionLeft)));
        QVERIFY(captionRight < shot.width() - indicatorWidth);
        QVERIFY(inkRight >= shot.width() - 2); // the box reaches the right edge
    }

    void colours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        // Roles are kept as int because the data column has type int; colours() casts them back.
        const int base = QPalette::Base;
        const int windowText = QPalette::WindowText;
        QTest::newRow("ComboComx") << "ComboComx" << base << QColor(192, 192, 255);
        QTest::newRow("ZTemps2Mesures") << "ZTemps2Mesures" << base << QColor(Qt::white);
        QTest::newRow("ZCompteMesures") << "ZCompteMesures" << base << QColor(Qt::white);
        QTest::newRow("ZoneDDE") << "ZoneDDE" << base << QColor(Qt::white);
        QTest::newRow("ZValMax") << "ZValMax" << base << QColor(Qt::white);
        QTest::newRow("ZValMin") << "ZValMin" << base << QColor(Qt::white);
        QTest::newRow("ChoixAction") << "ChoixAction" << base << QColor(Qt::white);
        QTest::newRow("ListMesures") << "ListMesures" << base << QColor(224, 224, 224);
        // ListMesures has two rows: one for its light grey background, and one for its red text.
        QTest::newRow("ListMesures text")
            << "ListMesures" << int(QPalette::Text) << QColor(255, 0, 0);
        QTest::newRow("OneShootOption") << "OneShootOption" << windowText << QColor(192, 0, 0);
        QTest::newRow("TitreMesure") << "TitreMesure" << windowText << QColor(0, 0, 192);
        QTest::newRow("LabelImage") << "LabelImage" << windowText << QColor(192, 0, 192);
        QTest::newRow("LabelComm") << "LabelComm" << windowText << QColor(Qt::black);
        QTest::newRow("Shape1") << "Shape1" << windowText << QColor(Qt::black);
        QTest::newRow("Shape3") << "Shape3" << windowText << QColor(Qt::black);
        // Labels and check boxes keep the window's grey as their background.
        QTest::newRow("LabelVMax background")
            << "LabelVMax" << int(QPalette::Window) << QColor(192, 192, 192);
        QTest::newRow("CheckVMin background")
            << "CheckVMin" << int(QPalette::Window) << QColor(192, 192, 192);
    }
    void colours() {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        QCOMPARE(Control(name)->palette().color(QPalette::ColorRole(role)), colour);
    }

    void tabOrder() {
        const QStringList expected = {
            "ComboComx",   "ZTemps2Mesures", "ZCompteMesures", "BoutonSauve",
            "ListMesures", "BoutonRun",      "ZoneDDE",        "OneShootOption",
            "AboutButtom", "Picture5270",    "ZValMax",        "ZValMin",
            "CheckVMax",   "CheckVMin",      "ChoixAction",    "BoutonAide"};
        // Walks the whole focus chain once, from ComboComx back round to it. Only expected names
        // are kept, in first-seen order, so other widgets and repeats in the chain do not matter.
        QStringList chain;
        QWidget *w = Control("ComboComx");
        do {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != Control("ComboComx"));
        QCOMPARE(chain, expected);

        // Tabbing really walks the boxes in that order, skipping the hidden DDE item.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        Control("ComboComx")->setFocus();
        QStringList visited;
        // Nine Tabs from ComboComx. ZoneDDE is hidden, so the focus goes from BoutonRun straight
        // to OneShootOption.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"ZTemps2Mesures", "ZCompteMesures", "BoutonSauve",
                                       "ListMesures", "BoutonRun", "OneShootOption", "AboutButtom",
                                       "Picture5270", "ZValMax"}));
    }

    void typingLimit_data() {
        QTest::addColumn<EntryBox>("box");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("written"); // a text the program writes, longer than the limit
        // " 12 " is four characters against a limit of 2.
        QTest::newRow("ZTemps2Mesures") << EntryBox::Delay << 2 << " 12 ";
        QTest::newRow("ZCompteMesures") << EntryBox::Count << 4 << "12345";
        QTest::newRow("ZValMax") << EntryBox::Max << 7 << "  -12.5  ";
        QTest::newRow("ZValMin") << EntryBox::Min << 7 << "12345678";
    }
    void typingLimit() {
        QFETCH(EntryBox, box);
        QFETCH(int, limit);
        QFETCH(QString, written);
        auto *entry = Control<QLineEdit>(QString::fromLatin1(QTest::currentDataTag()));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->FocusEntry(box);
        QTRY_COMPARE(QApplication::focusWidget(), entry);

        // Typing stops at the limit, pasting too.
        entry->clear();
        // Of nine typed digits only the first limit are kept. For example, a limit of 2 leaves
        // "12".
        QTest::keyClicks(entry, QStringLiteral("123456789"));
        QCOMPARE(entry->text(), QStringLiteral("123456789").left(limit));
        entry->selectAll();
        // insert replaces the selection the way a paste does, and it is cut at the limit too.
        entry->insert(QStringLiteral("987654321"));
        QCOMPARE(entry->text(), QStringLiteral("123456789").left(limit));

        // A text the program writes is kept whole, blanks included; the user may shorten it or
        // change it in place, never lengthen it.
        m_form->SetEntryText(box, written);
        QCOMPARE(m_form->EntryText(box), written);
        // With the cursor at the end, typing would lengthen the text, so the 5 is refused.
        entry->end(false);
        QTest::keyClick(entry, Qt::Key_5);
        QCOMPARE(entry->text(), written);
        // Backspace is allowed to shorten the text. The shortened text is still at or over the
        // limit, so the 7 typed at its end is refused.
        QTest::keyClick(entry, Qt::Key_Backspace);
        const QString shortened = written.chopped(1);
        QCOMPARE(entry->text(), shortened);
        QTest::keyClick(entry, Qt::Key_7);
        QCOMPARE(entry->text(), shortened);
        // Replacing one selected character keeps the length, so it is allowed. For example, " 12"
        // becomes "712".
        entry->setSelection(0, 1);
        QTest::keyClick(entry, Qt::Key_7);
        QCOMPARE(entry->text(), QLatin1Char('7') + shortened.mid(1));
    }

    void timerAcq() {
        auto *timer = m_form->findChild<QTimer *>(QStringLiteral("TimerAcq"));
        QVERIFY(timer);
        QCOMPARE(&m_form->TimerAcq(), timer);
        // The interval is one second, the timer is precise, and it is not running after
        // construction.
        QCOMPARE(timer->interval(), 1000);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isActive());
    }

    void fillMainFormText() {
        const auto *ports = Control<QComboBox>("ComboComx");
        // The entries are Com1 to Com4, with none selected.
        QCOMPARE(ports->count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ports->itemText(i), QStringLiteral("Com%1").arg(i + 1));
        QCOMPARE(ports->currentIndex(), -1);
        const auto *actions = Control<QComboBox>("ChoixAction");
        QCOMPARE(actions->count(), 2);
        QCOMPARE(actions->itemText(0), QStringLiteral("To mark"));
        QCOMPARE(actions->itemText(1), QStringLiteral("To stop"));
        QCOMPARE(actions->currentIndex(), -1);
        // ActionIndex also reports -1 while no action is chosen.
        QCOMPARE(m_form->ActionIndex(), -1);

        // The lone CR is the program's text; the button shows it as a line break.
        QCOMPARE(Control<QPushButton>("BoutonSauve")->text(),
                 QStringLiteral(" Store\nmeasurements"));

        // Filling again empties the lists first.
        Control<QComboBox>("ComboComx")->setCurrentIndex(2);
        // Filling again must reset the selection to -1 rather than keep Com3.
        m_form->FillMainFormText();
        QCOMPARE(ports->count(), 4);
        QCOMPARE(ports->currentIndex(), -1);
        QCOMPARE(actions->count(), 2);
    }

    void statusLinesAfterClearing() {
        m_form->ShowStatus(QStringLiteral("Opening Com1 in progress..."));
        m_form->ShowStatus(QStringLiteral("Searching instrument..."));
        // ClearStatus empties the lines, so the lines shown afterwards start again from the top.
        m_form->ClearStatus();
        QVERIFY(m_form->StatusLines().isEmpty());
        m_form->ShowStatus(QStringLiteral("Acquisition is over"));
        m_form->ShowReady();
        m_form->ShowStatus(QStringLiteral("third"));
        QCOMPARE(m_form->StatusLines(), QStringList({"Acquisition is over", "Ready", "third"}));
        // Line k sits at y = k times the line spacing. For example, with a spacing of 13, the
        // third line is at y 26.
        const int spacing = m_form->fontMetrics().lineSpacing();
        QVERIFY(spacing > 0);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(m_form->StatusLinePosition(k), QPoint(0, k * spacing));
    }

    void statusLinesArePainted() {
        const QColor background(192, 192, 192);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const int spacing = m_form->fontMetrics().lineSpacing();
        // Nothing printed yet: the area is background.
        QCOMPARE(InkIn(m_form->grab().toImage(), QRect(0, 0, 150, 2 * spacing), background), 0);

        m_form->ShowStatus(QStringLiteral("Opening Com1 in progress..."));
        m_form->ShowStatus(QStringLiteral("Searching instrument..."));
        // Cover the window with another one, then uncover it.
        QWidget cover;
        cover.setGeometry(m_form->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        cover.hide();
        QApplication::processEvents();

        const QImage shot = m_form->grab().toImage();
        // Both lines are drawn, each within its own line, starting at the left edge.
        QVERIFY(InkIn(shot, QRect(0, 0, 150, spacing), background) > 20);
        QVERIFY(InkIn(shot, QRect(0, spacing, 150, spacing), background) > 20);
        // The strip from x 0 to 2 catches text that starts at the very left edge.
        QVERIFY(InkIn(shot, QRect(0, 0, 3, 2 * spacing), background) > 0);
        QCOMPARE(InkIn(shot, QRect(0, 2 * spacing, 150, spacing), background), 0);

        // Clearing erases them.
        m_form->ClearStatus();
        // Checked again after ClearStatus, so the repaint must leave no trace of the earlier
        // lines.
        QCOMPARE(InkIn(m_form->grab().toImage(), QRect(0, 0, 150, 2 * spacing), background), 0);
    }

    void statusLinesAreNotWrapped() {
        const QColor background(192, 192, 192);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const int spacing = m_form->fontMetrics().lineSpacing();
        // A line wider than the area left of Shape1, which would hide the rest of it, ends
        // before it in "…" (x 161 to 175 is bare window between Shape1's edge and the list),
        // stays on one line, and is whole in its tooltip and to a screen reader.
        const QString longLine = QStringLiteral("Stored in ") + QString(40, QLatin1Char('M'));
        m_form->ShowStatus(longLine);
        const QImage shot = m_form->grab().toImage();
        // frame is Shape1's left x; the drawn line must stay to the left of it.
        const int frame = m_form->findChild<QWidget *>(QStringLiteral("Shape1"))->x();
        QVERIFY(InkIn(shot, QRect(0, 0, frame, spacing), background) > 20);
        // A 12 by 8 area just right of Shape1's edge must stay bare, so no text spills into that
        // gap.
        QCOMPARE(InkIn(shot, QRect(frame + 2, 0, 12, 8), background), 0);
        // The second line's band stays empty, which shows the long line was not wrapped.
        QCOMPARE(InkIn(shot, QRect(0, spacing, 150, spacing), background), 0);
        QCOMPARE(m_form->Status().LineToolTip(0), longLine);
        QVERIFY(m_form->Status().LineRect(0).right() < frame);
        QCOMPARE(QAccessible::queryAccessibleInterface(&m_form->Status())
                     ->textInterface()
                     ->text(0, longLine.size()),
                 longLine);
        // A line that fits keeps no tooltip of its own making.
        m_form->ShowStatus(QStringLiteral("Ready"));
        QCOMPARE(m_form->Status().LineToolTip(1), QString());

        // Far more lines than fit: the ones below the window are simply not seen.
        for (int k = 0; k < 100; ++k)
            m_form->ShowStatus(QStringLiteral("line %1").arg(k));
        // Painting has to cope with lines far below the window. The list keeps all 102: the long
        // line, Ready, and 100 more.
        m_form->RepaintNow();
        QCOMPARE(m_form->StatusLines().size(), 102);
    }

    void lockAndUnlock() {
        const QStringList locked = {
            "Picture5270",    "BoutonSauve", "ComboComx",  "ZCompteMesures", "ZTemps2Mesures",
            "OneShootOption", "AboutButtom", "BoutonAide", "ZValMax",        "ZValMin",
            "CheckVMax",      "CheckVMin",   "ChoixAction"};
        // ListMesures is not touched either way: a state of its own survives both.
        Control("ListMesures")->setEnabled(false);
        m_form->LockMainControls();
        // Checks every direct child except ZoneDDE and ListMesures. A child is disabled if it is
        // in locked and enabled otherwise, which covers BoutonRun and the labels.
        for (QWidget *control : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QString name = control->objectName();
            if (name == QLatin1String("ZoneDDE") || name == QLatin1String("ListMesures"))
                continue;
            QCOMPARE(control->isEnabled(), !locked.contains(name));
        }
        QVERIFY(Control("BoutonRun")->isEnabled());
        QVERIFY(!Control("ListMesures")->isEnabled());

        // Unlocking enables exactly the locked controls. ListMesures keeps the state it was given,
        // and ZoneDDE stays disabled.
        m_form->UnlockMainControls();
        for (const QString &name : locked)
            QVERIFY2(Control(name)->isEnabled(), qPrintable(name));
        QVERIFY(!Control("ListMesures")->isEnabled());
        QVERIFY(!Control("ZoneDDE")->isEnabled());

        // The reverse case: an enabled ListMesures also stays enabled through locking.
        Control("ListMesures")->setEnabled(true);
        m_form->LockMainControls();
        QVERIFY(Control("ListMesures")->isEnabled());
    }

    void runStaysClickableWhileLocked() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QSignalSpy run(m_form.get(), &MainForm::RunClicked);
        QSignalSpy picture(m_form.get(), &MainForm::PictureClicked);
        m_form->LockMainControls();
        // While the controls are locked, Run still emits RunClicked, and the locked picture emits
        // nothing.
        QTest::mouseClick(Control("BoutonRun"), Qt::LeftButton);
        QTest::mouseClick(Control("Picture5270"), Qt::LeftButton);
        QCOMPARE(run.count(), 1);
        QCOMPARE(picture.count(), 0);
    }

    void ddeReplyIsNeverACommand_data() {
        QTest::addColumn<QString>("text");
        // The rows look like commands, a value, BUSY, an empty text and a blank. None of them may
        // count as a command when written as a reply.
        QTest::newRow("measure") << "KV5270 S?";
        QTest::newRow("command") << "KV5270 F?";
        QTest::newRow("value") << "0.01234";
        QTest::newRow("busy") << "BUSY";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " ";
    }
    void ddeReplyIsNeverACommand() {
        QFETCH(QString, text);
        QSignalSpy commands(m_form.get(), &MainForm::DdeItemChanged);
        // Records DdeWriting at the moment DdeItemTextChanged fires.
        QList<qint16> writingDuringChange;
        connect(m_form.get(), &MainForm::DdeItemTextChanged, this,
                [&] { writingDuringChange << m_form->DdeWriting; });

        m_form->SetDdeReply(text);
        QCOMPARE(m_form->DdeItemText(), text);
        QCOMPARE(commands.count(), 0);
        // DdeWriting is 1 while the reply is being written and back to 0 afterwards, so a handler
        // can tell a reply from a command.
        QCOMPARE(writingDuringChange, QList<qint16>({1}));
        QCOMPARE(m_form->DdeWriting, qint16(0));
        QCOMPARE(Control<QLineEdit>("ZoneDDE")->text(), text);
    }

    void ddeTextFromOutsideIsACommand() {
        QSignalSpy commands(m_form.get(), &MainForm::DdeItemChanged);
        QSignalSpy texts(m_form.get(), &MainForm::DdeItemTextChanged);
        // PokeDdeItem is the write from outside. It gives one DdeItemChanged and one text change
        // carrying the new text.
        m_form->PokeDdeItem(QStringLiteral("KV5270 S?"));
        QCOMPARE(commands.count(), 1);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("KV5270 S?"));
        // A reply written from inside the command's handling is not a new command.
        connect(m_form.get(), &MainForm::DdeItemChanged, this,
                [&] { m_form->SetDdeReply(QStringLiteral("12.5")); });
        // The handler writes a reply from inside the command. The count rises only to 2, and the
        // item ends up holding the reply.
        m_form->PokeDdeItem(QStringLiteral("KV5270 R?"));
        QCOMPARE(commands.count(), 2);
        QCOMPARE(m_form->DdeItemText(), QStringLiteral("12.5"));
    }

    void about() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTest::mouseClick(Control("AboutButtom"), Qt::LeftButton);
        // About goes through the prompts object, so it is recorded once rather than shown.
        QCOMPARE(m_prompts.shown.size(), 1);
        const ShownPrompt &box = m_prompts.shown.first();
        QCOMPARE(box.kind, ShownPrompt::Kind::Message);
        QCOMPARE(box.icon, PromptIcon::Information);
        QCOMPARE(box.buttons, PromptButtons::Ok);
        QCOMPARE(box.title, QStringLiteral("About - Ampelio"));
        QCOMPARE(box.text, QStringLiteral("KV5270 remote control software\r"
                                          "via a micro-computer serial port,\r"
                                          "Version 1.20 - Windows 95/98/Me/2000/XP,"));
        // The lines are joined by lone CRs with no LF: three lines, the last ending in a comma.
        const QStringList lines = box.text.split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(QLatin1Char(',')));
        QVERIFY(!box.text.contains(QLatin1Char('\n')));
    }

    void guideGoesToTheViewer() {
        // With WinDir unset there is no starter, so the Guide button must go to the viewer.
        qunsetenv("WinDir");
        QList<QUrl> opened;
        m_form->Guide().openDocument = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        const QString before = QDir::currentPath();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTest::mouseClick(Control("BoutonAide"), Qt::LeftButton);
        // The guide is expected next to the running executable, under the name Ampelio.htm.
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                          "/Ampelio.htm")}));
        QVERIFY(m_prompts.shown.isEmpty());
        // The Guide button shows no prompt and leaves this process's current folder unchanged.
        QCOMPARE(QDir::currentPath(), before);
    }

    void buttonsAndPicture() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QSignalSpy run(m_form.get(), &MainForm::RunClicked);
        QSignalSpy store(m_form.get(), &MainForm::StoreClicked);
        QSignalSpy picture(m_form.get(), &MainForm::PictureClicked);
        QTest::mouseClick(Control("BoutonRun"), Qt::LeftButton);
        QTest::mouseClick(Control("BoutonSauve"), Qt::LeftButton);
        QTest::mouseClick(Control("Picture5270"), Qt::LeftButton);
        QCOMPARE(run.count(), 1);
        QCOMPARE(store.count(), 1);
        QCOMPARE(picture.count(), 1);
        // A right click or a press released off the picture is not a click.
        QTest::mouseClick(Control("Picture5270"), Qt::RightButton);
        QTest::mousePress(Control("Picture5270"), Qt::LeftButton);
        // Released at (-5, -5), which is outside the picture, so no click is emitted.
        QTest::mouseRelease(Control("Picture5270"), Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(picture.count(), 1);
        QVERIFY(m_prompts.shown.isEmpty());
    }

    void pictureClickTakesTheFocusFirst() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QSignalSpy picture(m_form.get(), &MainForm::PictureClicked);
        QSignalSpy lost(m_form.get(), &MainForm::EntryLostFocus);
        m_form->FocusEntry(EntryBox::Count);
        QTRY_COMPARE(QApplication::focusWidget(), Control("ZCompteMesures"));

        // The box being left is checked before the click counts ...
        QTest::mouseClick(Control("Picture5270"), Qt::LeftButton);
        // EntryLostFocus comes first, the focus moves to the picture, and then the click counts.
        QCOMPARE(lost.count(), 1);
        QCOMPARE(QApplication::focusWidget(), Control("Picture5270"));
        QCOMPARE(picture.count(), 1);

        // ... and when its check puts the focus back, the click does not count.
        m_form->FocusEntry(EntryBox::Count);
        QTRY_COMPARE(QApplication::focusWidget(), Control("ZCompteMesures"));
        // Reacting to EntryLostFocus by focusing the box again must cancel the picture's click.
        connect(m_form.get(), &MainForm::EntryLostFocus, this,
                [this](EntryBox box) { m_form->FocusEntry(box); });
        QTest::mouseClick(Control("Picture5270"), Qt::LeftButton);
        QCOMPARE(lost.count(), 2);
        QCOMPARE(QApplication::focusWidget(), Control("ZCompteMesures"));
        QCOMPARE(picture.count(), 1);
    }

    void lockingMovesNoCheckAndKeepsTheFocus() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QSignalSpy lost(m_form.get(), &MainForm::EntryLostFocus);
        m_form->FocusEntry(EntryBox::Max);
        QTRY_COMPARE(QApplication::focusWidget(), Control("ZValMax"));
        // Locking disables ZValMax and takes the focus away from it, without emitting
        // EntryLostFocus.
        m_form->LockMainControls();
        QVERIFY(!Control("ZValMax")->hasFocus());
        // Unlocking gives the focus back to the box that had it before locking.
        m_form->UnlockMainControls();
        QCOMPARE(QApplication::focusWidget(), Control("ZValMax"));
        QCOMPARE(lost.count(), 0);

        // Put elsewhere by the user meanwhile, the focus stays there.
        m_form->LockMainControls();
        // Picks whichever of the two widgets does not already have the focus, so moving the focus
        // to it is a real change.
        QWidget *elsewhere = QApplication::focusWidget() == Control("BoutonRun")
                                 ? Control("ListMesures")
                                 : Control("BoutonRun");
        elsewhere->setFocus(Qt::MouseFocusReason);
        // Unlocking must not take the focus back from where the user put it.
        m_form->UnlockMainControls();
        QCOMPARE(QApplication::focusWidget(), elsewhere);
        QCOMPARE(lost.count(), 0);
    }

    void oneShotClickFollowsEveryChange() {
        QSignalSpy clicks(m_form.get(), &MainForm::OneShotClicked);
        // The option starts checked, so this call is a change and emits OneShotClicked once.
        m_form->SetOneShotChecked(false);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!m_form->OneShotChecked());
        m_form->SetOneShotChecked(false); // no change, no click
        QCOMPARE(clicks.count(), 1);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // A click at the option's centre toggles it back to checked and counts as the second
        // click.
        QTest::mouseClick(Control("OneShootOption"), Qt::LeftButton, {},
                          Control("OneShootOption")->rect().center());
        QCOMPARE(clicks.count(), 2);
        QVERIFY(m_form->OneShotChecked());
    }

    void entryEvents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<EntryBox>("box");
        QTest::newRow("max") << "ZValMax" << EntryBox::Max;
        QTest::newRow("min") << "ZValMin" << EntryBox::Min;
        QTest::newRow("count") << "ZCompteMesures" << EntryBox::Count;
        QTest::newRow("delay") << "ZTemps2Mesures" << EntryBox::Delay;
    }
    void entryEvents() {
        QFETCH(QString, name);
        QFETCH(EntryBox, box);
        auto *entry = Control<QLineEdit>(name);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        QSignalSpy changed(m_form.get(), &MainForm::EntryChanged);
        QSignalSpy lost(m_form.get(), &MainForm::EntryLostFocus);
        QSignalSpy enter(m_form.get(), &MainForm::EntryEnterPressed);

        // Change: from the program and from typing alike.
        m_form->SetEntryText(box, QStringLiteral("5"));
        QCOMPARE(entry->text(), QStringLiteral("5"));
        QCOMPARE(m_form->EntryText(box), QStringLiteral("5"));
        // SetEntryText emits EntryChanged once, carrying the box it changed.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<EntryBox>(), box);
        m_form->FocusEntry(box);
        QTRY_COMPARE(QApplication::focusWidget(), entry);
        QTest::keyClick(entry, Qt::Key_2);
        QCOMPARE(changed.count(), 2);

        // Enter: consumed, the focus stays, no LostFocus.
        QTest::keyClick(entry, Qt::Key_Return);
        // Both Return and keypad Enter are reported, each carrying the box.
        QTest::keyClick(entry, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(enter.count(), 2);
        QCOMPARE(enter.at(1).at(0).value<EntryBox>(), box);
        QCOMPARE(QApplication::focusWidget(), entry);
        QCOMPARE(lost.count(), 0);

        // The window losing activation is not the user leaving the box.
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Focus-outs with ActiveWindowFocusReason or PopupFocusReason must not emit
        // EntryLostFocus.
        QApplication::sendEvent(entry, &deactivated);
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(entry, &popup);
        QCOMPARE(lost.count(), 0);

        // Leaving it is.
        Control("ComboComx")->setFocus(Qt::MouseFocusReason);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(lost.at(0).at(0).value<EntryBox>(), box);
    }

    void timerTick() {
        QSignalSpy ticks(m_form.get(), &MainForm::TimerTick);
        // A 10 ms interval makes two ticks arrive quickly. The timer is stopped again so the form
        // is destroyed with it idle.
        m_form->TimerAcq().setInterval(10);
        m_form->TimerAcq().start();
        QTRY_VERIFY(ticks.count() >= 2);
        m_form->TimerAcq().stop();
    }

    void acquisitionView() {
        // List lines are kept as given, tab included.
        m_form->AppendListLine(QStringLiteral("0.01234\t1"));
        m_form->AppendListLine(QStringLiteral("0.01236\t2"));
        QCOMPARE(m_form->ListCount(), 2);
        QCOMPARE(Control<QListWidget>("ListMesures")->item(1)->text(),
                 QStringLiteral("0.01236\t2"));
        m_form->ClearList();
        QCOMPARE(Control<QListWidget>("ListMesures")->count(), 0);

        m_form->SetListTitle(QStringLiteral("MEASUREMENTS (V, s)"));
        QCOMPARE(Control<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V, s)"));
        QCOMPARE(m_form->ListTitle(), QStringLiteral("MEASUREMENTS (V, s)"));
        m_form->SetRunCaption(QStringLiteral("Stop measures"));
        QCOMPARE(Control<QPushButton>("BoutonRun")->text(), QStringLiteral("Stop measures"));

        // The two threshold boxes are independent, and each getter follows only its own box.
        Control<QCheckBox>("CheckVMax")->setChecked(true);
        QVERIFY(m_form->MaxThresholdChecked());
        QVERIFY(!m_form->MinThresholdChecked());
        Control<QCheckBox>("CheckVMax")->setChecked(false);
        Control<QCheckBox>("CheckVMin")->setChecked(true);
        QVERIFY(!m_form->MaxThresholdChecked());
        QVERIFY(m_form->MinThresholdChecked());
        Control<QComboBox>("ChoixAction")->setCurrentIndex(1);
        QCOMPARE(m_form->ActionIndex(), 1);
    }

    void portText() {
        auto *ports = Control<QComboBox>("ComboComx");
        ports->setCurrentIndex(1);
        QCOMPARE(ports->currentText(), QStringLiteral("Com2"));
        // A typed name is used exactly as typed and does not become an entry.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        ports->lineEdit()->selectAll();
        // The trailing blank is part of the name and must be kept.
        QTest::keyClicks(ports->lineEdit(), QStringLiteral("/dev/ttyUSB0 "));
        QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
        QCOMPARE(ports->currentText(), QStringLiteral("/dev/ttyUSB0 "));
        // Return does not add the typed name to the list; there are still four entries.
        QCOMPARE(ports->count(), 4);
        // The start of an entry's name is not completed into that entry.
        ports->lineEdit()->selectAll();
        QTest::keyClicks(ports->lineEdit(), QStringLiteral("Com"));
        // Tab leaves the box without completing "Com" into "Com1".
        QTest::keyClick(ports->lineEdit(), Qt::Key_Tab);
        QCOMPARE(ports->currentText(), QStringLiteral("Com"));
    }

private:
    // Number of pixels in the area that differ from the background.
    static int InkIn(const QImage &image, const QRect &area, const QColor &background) {
        int ink = 0;
        // The area is clipped to the image first, so the parts of a band lying past an edge count
        // nothing. For example, QRect(frame + 2, 0, 12, 8) near the right edge stays inside the
        // image.
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    ++ink;
        return ink;
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
