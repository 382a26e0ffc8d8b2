// Why a port did not open, for users who never see standard error: a click on the status area
// or an entry of the port list's context menu shows the connection doctor's whole explanation,
// as long as the status area shows the failure.
#include "ScriptedPrompts.h"
#include "app/ports/DoctorDialog.h"
#include "app/program/Program.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test gets a freshly started program whose Run has already failed on a port that does not
// exist, so every slot begins with the failure in the status area.
class TestConnectionHelp : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves every test of the object; each program gets its path as its
    // files folder, and m_missing is a name inside it that is never created.
    QTemporaryDir m_files;
    ScriptedPrompts m_prompts;
    // Built and started in init and destroyed in cleanup, so no test sees another's window or
    // helper.
    std::unique_ptr<Program> m_program;
    QString m_missing;
    // Title and explanation of each doctor's window shown.
    QStringList m_explained;

    MainForm &Window() { return m_program->MainWindow(); }
    // Looked up by object name on each call, since the window belongs to the program rebuilt for
    // each test.
    QComboBox *Ports() { return Window().findChild<QComboBox *>(QStringLiteral("ComboComx")); }
    // The port list's context menu as the Menu key opens it.
    QMenu *PortMenu() {
        // A keyboard-reason event at (4, 4), mapped to global coordinates for the event's global
        // position, opens the menu without a mouse click.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                  Ports()->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(Ports(), &menuKey);
        // The menu is found as a child of the port list; cleanup deletes one such menu before the
        // program goes.
        return Ports()->findChild<QMenu *>();
    }
    // Returns the first action whose text starts with "Why did ", or nullptr when the menu has no
    // such entry.
    QAction *WhyEntry(QMenu *menu) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text().startsWith(QStringLiteral("Why did ")))
                return action;
        }
        return nullptr;
    }

private slots:
    // The hook is set before the program is built, so any modal dialog with a label named
    // "Explanation" adds its title and that label's text, joined by '|', to m_explained; other
    // dialogs add nothing.
    void init() {
        m_prompts = ScriptedPrompts();
        m_explained.clear();
        m_prompts.whileModalShown = [this](QDialog &dialog) {
            if (auto *explanation = dialog.findChild<QLabel *>(QStringLiteral("Explanation")))
                m_explained << dialog.windowTitle() + QLatin1Char('|') + explanation->text();
        };
        m_program = std::make_unique<Program>(m_prompts, m_files.path());
        m_program->Start();
        // Prompts shown while starting are dropped, so that only those after the failed Run count.
        m_prompts.shown.clear();
        m_missing = m_files.filePath(QStringLiteral("no-such-adapter"));
        Ports()->setEditText(m_missing);
        QPushButton *run = Window().findChild<QPushButton *>(QStringLiteral("BoutonRun"));
        run->click();
        QCOMPARE(Window().StatusLines().mid(1, 2),
                 QStringList({"Failed opening " + m_missing + ":", "No such device"}));
    }
    void cleanup() {
        // The menu that PortMenu opened is deleted before the program that owns the port list.
        if (QMenu *menu = Ports()->findChild<QMenu *>())
            delete menu;
        m_program.reset();
    }

    void aClickOnTheStatusAreaExplains() {
        StatusArea &status = Window().Status();
        QCOMPARE(status.ClickHint(),
                 "Click here to see why " + m_missing + " did not open, and how to fix it");
        QTest::mouseClick(&status, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        // The click must open the doctor's window exactly once, with the port's name in both its
        // title and its explanation.
        QCOMPARE(m_explained, QStringList("Why did " + m_missing + " not open?|Cannot open " +
                                          m_missing + ": there is no such device"));
    }

    void thePortMenuExplainsToo() {
        QMenu *menu = PortMenu();
        QVERIFY(menu);
        QAction *why = WhyEntry(menu);
        QVERIFY(why);
        QCOMPARE(why->text(), "Why did " + m_missing + " not open?…");
        why->trigger();
        // Triggering the entry shows the same window once, as a click on the status area does.
        QCOMPARE(m_explained.size(), 1);
    }

    // The next activity clears the status area, and the failure with it.
    void theExplanationGoesWithTheStatusLines() {
        Window().ClearStatus();
        QVERIFY(Window().Status().ClickHint().isEmpty());
        QTest::mouseClick(&Window().Status(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        QVERIFY(!WhyEntry(PortMenu()));
        QVERIFY(m_explained.isEmpty());
        // Neither the click nor the menu may have shown the helper once the failure is gone.
        QVERIFY(!m_program->ConnectionHelper().Shown());
    }

    void theCommandIsCopied() {
        // Only the first two fields are given at construction; the explanation, port name and
        // command are set one by one after it.
        Diagnosis diagnosis{QStringLiteral("No permission: group dialout"), QString()};
        diagnosis.explanation = QStringLiteral("cannot open Com1 (/dev/ttyS0): no permission");
        diagnosis.portName = QStringLiteral("Com1");
        diagnosis.command = QStringLiteral("sudo usermod -aG dialout alice");
        DoctorDialog dialog(diagnosis);
        // The title is built from portName alone, not from the explanation's device path.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Why did Com1 not open?"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Command"))->text(),
                 diagnosis.command);
        // The button puts the command line's exact text on the clipboard.
        dialog.findChild<QPushButton *>(QStringLiteral("CopyCommand"))->click();
        QCOMPARE(QApplication::clipboard()->text(), diagnosis.command);
        // Without a command there is nothing to copy.
        diagnosis.command.clear();
        DoctorDialog plain(diagnosis);
        // The copy button is not created at all when the command is empty.
        QVERIFY(!plain.findChild<QPushButton *>(QStringLiteral("CopyCommand")));
    }
};

QTEST_MAIN(TestConnectionHelp)
#include "tst_connectionhelp.moc"
