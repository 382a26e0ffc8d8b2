// The file chooser: what it shows when it opens, the pattern, the name picked or typed, the
// resulting path, Cancel and the close box, and the drive messages.
#include "ScriptedPrompts.h"
#include "storage/DirectoryList.h"
#include "storage/FormFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Title = QStringLiteral("Ampelio - Storing the measures");
// Messages are recorded as "title|text", as Messages() returns them, so this is the title and the
// error text joined by '|'.
const QString BadName =
    QStringLiteral("Ampelio - Storing the measures|Bad file name, separators \":,/,\\,*,?\" not "
                   "allowed.");

// Gives the item texts in row order, so the comparisons below also check how the list is sorted.
QStringList Texts(const QListWidget *list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The directory list's lines from top to bottom, each indented by its depth.
QStringList Lines(QTreeWidget *tree) {
    QStringList lines;
    // The walker is a std::function rather than auto, so the lambda can call itself through the
    // reference it captures.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        // A folder at depth 2, for example, gives two spaces before its name.
        lines << QString(depth, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

} // namespace

// Drives FormFile through its child widgets, found by object name. The test folder is built once;
// the prompts, the save path and the chooser are fresh for each test.
class TestFormFile : public QObject {
    Q_OBJECT

private:
    // Holds b.MSU, a.msu, c.txt, d.Msu and the folders sub, Alpha and sub/inner for the whole run;
    // no test adds anything to it.
    QTemporaryDir m_folder;
    // Records every prompt the chooser shows and answers it from a script, so no real message box
    // blocks a test.
    ScriptedPrompts m_prompts;
    // The chooser is given this string and writes the chosen path into it; the tests read it back
    // after OK.
    QString m_savePath;
    // Open replaces it, destroying the previous chooser, and cleanup destroys the last one.
    std::unique_ptr<FormFile> m_chooser;

    // MountedDrives() is evaluated on each call, so each opening lists the drives as they are at
    // that moment.
    void Open(const QString &folder, const QList<Drive> &drives = MountedDrives()) {
        m_chooser = std::make_unique<FormFile>(m_prompts, m_savePath, folder, drives);
    }
    // findChild returns null for an unknown name, and the callers dereference the result directly.
    template <class Widget> Widget *Child(const char *name) {
        return m_chooser->findChild<Widget *>(QLatin1String(name));
    }
    QLineEdit *NameBox() { return Child<QLineEdit>("TextNomFic"); }
    QListWidget *FileList() { return Child<QListWidget>("ListeFile5270"); }
    DirectoryList *Folders() { return Child<DirectoryList>("Dir5270"); }
    void ClickOk() { Child<QPushButton>("BoutonOKFile")->click(); }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // The mixed-case extensions check that the *.MSU pattern ignores case; c.txt must stay out
        // of the list.
        for (const char *name : {"b.MSU", "a.msu", "c.txt", "d.Msu"}) {
            QFile file(m_folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir folder(m_folder.path());
        // sub is made before sub/inner because mkdir does not create missing parents.
        QVERIFY(folder.mkdir("sub") && folder.mkdir("Alpha") && folder.mkdir("sub/inner"));
    }
    void init() {
        m_prompts = ScriptedPrompts();
        // A non-empty value lets the tests see that opening the chooser empties it.
        m_savePath = QStringLiteral("left from the last time");
    }
    void cleanup() { m_chooser.reset(); }

    void opensOnTheFolderWithTheMsuPattern() {
        Open(m_folder.path());
        QCOMPARE(m_chooser->windowTitle(), Title);
        QCOMPARE(m_savePath, QString());
        // Opening fills the name box with the pattern, and the list shows only the matching files,
        // sorted without regard to case.
        QCOMPARE(NameBox()->text(), QStringLiteral("*.MSU"));
        QCOMPARE(Texts(FileList()), QStringList({"a.msu", "b.MSU", "d.Msu"}));
        QCOMPARE(Folders()->Path(), m_folder.path());
        QCOMPARE(Child<QLabel>("NomRep")->text(), m_folder.path());
        QCOMPARE(Child<QLabel>("LabelNomRep")->text(), QStringLiteral("Directory"));
        QCOMPARE(Child<QLabel>("LabelNomFic")->text(), QStringLiteral("File Name"));
        QCOMPARE(Child<QPushButton>("BoutonOKFile")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>("BoutonNoFile")->text(), QStringLiteral("Cancel"));
        QCOMPARE(m_chooser->size(), QSize(491, 223));

        // The folders from the root down, then the subfolders, sorted without regard to case.
        QStringList expected{QStringLiteral("/")};
        // For a folder such as /tmp/abc, parts is {"tmp", "abc"}, so the expected lines are "/", "
        // tmp" and "  abc", followed by "   Alpha" and "   sub".
        const QStringList parts = m_folder.path().split('/', Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size(); ++i)
            expected << QString(i + 1, ' ') + parts.at(i);
        // Subfolders sit one level below the last part of the path, which is parts.size() + 1
        // spaces deep.
        const QString inside(parts.size() + 1, ' ');
        expected << inside + "Alpha" << inside + "sub";
        QCOMPARE(Lines(Folders()), expected);
    }

    // A changed pattern and folder must not carry over to the next chooser.
    void eachOpeningStartsAfresh() {
        Open(m_folder.path());
        NameBox()->setText(QStringLiteral("*.txt"));
        QTest::keyClick(NameBox(), Qt::Key_Return);
        Folders()->SetPath(m_folder.filePath("sub"));
        ClickOk(); // the pattern is a bad name: nothing chosen
        // The first chooser is destroyed here, and the new one must come up with the defaults
        // again.
        Open(m_folder.path());
        QCOMPARE(Folders()->Path(), m_folder.path());
        QCOMPARE(NameBox()->text(), QStringLiteral("*.MSU"));
        QCOMPARE(Texts(FileList()), QStringList({"a.msu", "b.MSU", "d.Msu"}));
    }

    void layoutInTwips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Drive5270") << "Drive5270" << QRect(360, 8, 129, 21);
        QTest::newRow("Dir5270") << "Dir5270" << QRect(8, 32, 153, 156);
        QTest::newRow("ListeFile5270") << "ListeFile5270" << QRect(176, 56, 177, 132);
        QTest::newRow("LabelNomFic") << "LabelNomFic" << QRect(176, 8, 89, 17);
        QTest::newRow("TextNomFic") << "TextNomFic" << QRect(176, 32, 177, 19);
        QTest::newRow("BoutonOKFile") << "BoutonOKFile" << QRect(400, 128, 81, 25);
        QTest::newRow("BoutonNoFile") << "BoutonNoFile" << QRect(400, 160, 81, 25);
        QTest::newRow("LabelNomRep") << "LabelNomRep" << QRect(8, 8, 65, 17);
    }
    // Each child is compared at its exact pixel geometry inside the dialog. The name is converted
    // to Latin-1 because Child takes a const char*.
    void layoutInTwips() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        Open(m_folder.path());
        QCOMPARE(Child<QWidget>(name.toLatin1().constData())->geometry(), geometry);
    }

    // Enter on a text with wildcards refilters the list and leaves the dialog open.
    void patternByEnterKeepsTheChooserOpen() {
        Open(m_folder.path());
        // Patterns are separated by ';'. The text *.TXT matches c.txt regardless of case, and
        // ?.msu matches the three one-letter .msu files.
        NameBox()->setText(QStringLiteral("*.TXT;?.msu"));
        QTest::keyClick(NameBox(), Qt::Key_Return);
        QCOMPARE(Texts(FileList()), QStringList({"a.msu", "b.MSU", "c.txt", "d.Msu"}));
        QVERIFY(m_prompts.shown.isEmpty());
        // result() stays Rejected because nothing has accepted the dialog.
        QCOMPARE(m_chooser->result(), int(QDialog::Rejected));
        QCOMPARE(m_savePath, QString());
        // OK with the pattern is a bad name.
        ClickOk();
        QCOMPARE(m_prompts.Messages(), QStringList{BadName});
        QCOMPARE(NameBox()->text(), QStringLiteral("*.TXT;?.msu"));
    }

    void clickOnAFileCopiesItsName() {
        Open(m_folder.path());
        QListWidget *files = FileList();
        // The window must be shown and exposed before visualItemRect gives a place the mouse click
        // can hit.
        m_chooser->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_chooser.get()));
        // Row 1 of the sorted list a.msu, b.MSU, d.Msu is b.MSU.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->item(1)).center());
        QCOMPARE(NameBox()->text(), QStringLiteral("b.MSU"));
        ClickOk();
        QCOMPARE(m_savePath, m_folder.filePath("b.MSU"));
        QCOMPARE(m_chooser->result(), int(QDialog::Accepted));
    }

    // The accepted rows show that the name is joined to the folder as typed, with no extension
    // added; an empty name gives the folder path followed by '/'. The refused rows each contain
    // one of the characters listed in BadName.
    void okWithAName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name with extension") << "run.msu" << true;
        QTest::newRow("no extension is added") << "run" << true;
        QTest::newRow("empty name gives the folder") << "" << true;
        QTest::newRow("drive letter") << "c:run.msu" << false;
        QTest::newRow("backslash") << "dir\\run.msu" << false;
        QTest::newRow("slash") << "dir/run.msu" << false;
        QTest::newRow("star") << "*.msu" << false;
        QTest::newRow("question mark") << "run?.msu" << false;
    }
    void okWithAName() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        Open(m_folder.path());
        NameBox()->setText(name);
        // CheckFileName reports 1 for a usable name and 0 for a refused one.
        QCOMPARE(m_chooser->CheckFileName(), qint16(accepted ? 1 : 0));
        ClickOk();
        if (accepted) {
            QVERIFY(m_prompts.shown.isEmpty());
            QCOMPARE(m_savePath, m_folder.path() + '/' + name);
            QCOMPARE(m_chooser->result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(m_prompts.Messages(), QStringList{BadName});
            QCOMPARE(m_prompts.shown.first().icon, PromptIcon::Critical);
            QCOMPARE(m_savePath, QString());
            // A refused name stays in the box, and the save path remains empty.
            QCOMPARE(NameBox()->text(), name);
        }
    }

    void inTheRootNoSecondSeparator() {
        // The root folder already ends in '/', so the file name is joined without a second
        // separator.
        Open(QStringLiteral("/"));
        NameBox()->setText(QStringLiteral("run.msu"));
        QTest::keyClick(NameBox(), Qt::Key_Return); // Enter without a pattern is OK
        QCOMPARE(m_savePath, QStringLiteral("/run.msu"));
    }

    void cancelOrCloseBoxLeavesSavePathEmpty_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelOrCloseBoxLeavesSavePathEmpty() {
        QFETCH(bool, closeBox);
        Open(m_folder.path());
        bool shown = false;
        // ScriptedPrompts calls this while the chooser runs modally. A valid name is typed first,
        // so only the way out decides the result.
        m_prompts.whileModalShown = [&](QDialog &dialog) {
            shown = dialog.isVisible();
            NameBox()->setText(QStringLiteral("run.msu"));
            if (closeBox)
                dialog.close();
            else
                Child<QPushButton>("BoutonNoFile")->click();
        };
        QCOMPARE(m_prompts.ShowModal(*m_chooser), int(QDialog::Rejected));
        // This proves the callback ran while the dialog was actually visible.
        QVERIFY(shown);
        QCOMPARE(m_savePath, QString());
    }

    void doubleClickOrEnterOpensAFolder_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void doubleClickOrEnterOpensAFolder() {
        QFETCH(bool, byKey);
        Open(m_folder.path());
        m_chooser->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_chooser.get()));
        DirectoryList *folders = Folders();
        QTreeWidgetItem *current = folders->currentItem();
        // The current item is the opened folder, and its children are sorted Alpha then sub, so
        // index 1 is sub.
        QTreeWidgetItem *sub = current->child(1);
        QCOMPARE(sub->text(0), QStringLiteral("sub"));
        if (byKey) {
            folders->setFocus();
            folders->setCurrentItem(sub);
            QTest::keyClick(folders, Qt::Key_Return);
        } else {
            // A double-click comes after the press and release of its first click.
            const QPoint at = folders->visualItemRect(sub).center();
            QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
        }
        // QTRY_COMPARE polls, in case the folder change arrives through the event loop.
        QTRY_COMPARE(folders->Path(), m_folder.filePath("sub"));
        QCOMPARE(Child<QLabel>("NomRep")->text(), m_folder.filePath("sub"));
        // sub holds no files, so the list is empty.
        QCOMPARE(Texts(FileList()), QStringList());
        QCOMPARE(folders->currentItem()->child(0)->text(0), QStringLiteral("inner"));
        // Up again through a folder of the chain.
        emit folders->itemActivated(folders->currentItem()->parent(), 0);
        QTRY_COMPARE(folders->Path(), m_folder.path());
        // Back in the test folder, the three .msu files are listed again.
        QCOMPARE(FileList()->count(), 3);
    }

    // One row gives a drive root that does not exist, and the other gives a root that is a regular
    // file.
    void aDriveThatFailsReturnsToThePreviousOne_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("message");
        QTest::newRow("not ready") << "/no/such/volume"
                                   << "Can't access to the device (unit not ready)";
        QTest::newRow("cannot be listed") << "FILE"
                                          << "Can't access to the drive";
    }
    void aDriveThatFailsReturnsToThePreviousOne() {
        QFETCH(QString, root);
        QFETCH(QString, message);
        // The "FILE" row is turned into the path of a.msu from the test folder.
        if (root == QLatin1String("FILE"))
            root = m_folder.filePath("a.msu");
        // Recorded before opening, because the failed switch returns to the first drive on the
        // process's current folder.
        const QString current = QDir::currentPath();
        // A drive is a root and a label; the combo box shows a non-empty label in brackets after
        // the root.
        Open(m_folder.path(), {{QStringLiteral("/"), QString()}, {root, QStringLiteral("odd")}});
        auto *drives = Child<QComboBox>("Drive5270");
        QCOMPARE(drives->currentIndex(), 0);
        QCOMPARE(drives->itemText(1), root + " [odd]");
        QCOMPARE(m_chooser->LastDriveIndex, 0);

        // The change handler runs at once, so the failure message and the fall-back are already in
        // place on the next line.
        drives->setCurrentIndex(1);
        // Exactly one message is shown, under the chooser's title.
        QCOMPARE(m_prompts.Messages(), QStringList{Title + '|' + message});
        QCOMPARE(drives->currentIndex(), 0);
        // The previous drive again, on its current folder.
        QCOMPARE(Folders()->Path(), current);
    }

    void anotherDriveOpensOnItsRoot() {
        QTemporaryDir other;
        // Both roots exist, so the switch succeeds without any message.
        Open(m_folder.path(), {{QStringLiteral("/"), QString()}, {other.path(), QString()}});
        Child<QComboBox>("Drive5270")->setCurrentIndex(1);
        QVERIFY(m_prompts.shown.isEmpty());
        QCOMPARE(Folders()->Path(), other.path());
        QCOMPARE(Child<QLabel>("NomRep")->text(), other.path());
    }
};

// The chooser is a widget, so a full QApplication is needed.
QTEST_MAIN(TestFormFile)
#include "tst_formfile.moc"
