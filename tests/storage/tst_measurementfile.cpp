// Storing the measurement list: one-shots taken from the simulated instrument stored with and
// without a header and the store step's outcome in the real window; the questions, the chooser's
// outcome, the error messages, and an earlier file kept whole when writing fails, in the
// measurement file alone over a stand-in for the window.
#include "FileSizeLimit.h"
#include "KeptStorageView.h"
#include "NamedPipe.h"
#include "ProgramFixture.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>

namespace {

// The store's messages use this title, which differs from the chooser's window title checked in
// threeOneShots.
const QString StoringTitle = QStringLiteral("Storing measures");
const QString HeaderQuestion = QStringLiteral("Storing measures|Do you wish a file header ?");
const QString ReplaceQuestion =
    QStringLiteral("Storing measures|Existing file, do you really want to replace data ?");

// Builds the exact bytes expected in a stored file: each line in UTF-8 followed by CRLF, including
// the last line.
QByteArray FileOf(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A file that cannot be read gives empty bytes, so it compares unequal to any expected content
// that is not empty.
QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMeasurementFile : public QObject {
    Q_OBJECT

private:
    // The measurement file alone, its chooser's folder fresh per test.
    struct StoreModule {
        QTemporaryDir folder;
        ScriptedPrompts prompts;
        KeptStorageView view;
        MeasurementFile store{view, prompts, folder.path()};
    };
    // Rebuilt in init, so every test starts with an empty folder, an empty list and no script.
    std::unique_ptr<StoreModule> m_module;
    StoreModule &M() { return *m_module; }
    // The whole program, for what the window makes of a store.
    std::unique_ptr<ProgramFixture> m_fixture;
    ProgramFixture &F() { return *m_fixture; }

    // Joins the name to the measurement file's own folder, not to the program's files folder.
    QString FilePath(const QString &name) { return M().folder.filePath(name); }
    // -1 marks a list that has not been stored, and 0 a list that has been stored.
    qint16 ListNotSaved() { return F().program->AcquisitionFlags().ListNotSaved; }

    void StartProgram() {
        m_fixture = std::make_unique<ProgramFixture>();
        QVERIFY(F().Start());
    }
    // Each Run click adds one line to the list. The wait for k lines keeps the clicks from running
    // ahead of the simulated instrument.
    void TakeOneShots(int count) {
        for (int k = 1; k <= count; ++k) {
            F().ClickRun();
            QTRY_COMPARE(F().ListLines().size(), k);
        }
        QCOMPARE(ListNotSaved(), qint16(-1));
    }
    // The chooser, once shown, gets name typed and OK clicked.
    static void ChooseName(ScriptedPrompts &prompts, const QString &name) {
        // The name is captured by value because the callback runs after ChooseName has returned.
        prompts.whileModalShown = [name](QDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("TextNomFic"))->setText(name);
            dialog.findChild<QPushButton *>(QStringLiteral("BoutonOKFile"))->click();
        };
    }
    // Three readings in the list and an earlier file of the given name in the folder.
    QString PrepareOverwrite(const QString &name, const QByteArray &earlier) {
        M().view.listLines = {QStringLiteral("1.5\t1"), QStringLiteral("1.25\t2"),
                              QStringLiteral("-0.5\t3")};
        QFile file(FilePath(name));
        // An empty return tells the caller that the earlier file could not be prepared; callers
        // check for it with QVERIFY.
        if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size())
            return QString();
        return file.fileName();
    }

private slots:
    // A fixed locale makes the date line in the header and the date computed in threeOneShots use
    // the same format.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        m_module = std::make_unique<StoreModule>();
        QVERIFY(M().folder.isValid());
    }
    void cleanup() {
        // The program goes first, before the standalone module is destroyed.
        m_fixture.reset();
        m_module.reset();
    }

    // The chooser has gone once the list is stored: the status area says where it went.
    void theStatusAreaSaysWhereTheListWent() {
        StartProgram();
        TakeOneShots(1);
        const QStringList before = F().Window().StatusLines();
        ChooseName(F().prompts, QStringLiteral("bench.msu"));
        // The file name is new, so the only question asked is the header question, answered No.
        F().prompts.answers = {PromptAnswer::No};
        F().Child<QPushButton>("BoutonSauve")->click();
        // The status line shows only the file name, and the full path goes into that line's
        // tooltip.
        QCOMPARE(F().Window().StatusLines(), before + QStringList("Stored in bench.msu"));
        QCOMPARE(F().Window().Status().LineToolTip(before.size()),
                 F().filesFolder.filePath("bench.msu"));
        // A store cancelled in the chooser says nothing.
        F().prompts.whileModalShown = [](QDialog &) {};
        F().Child<QPushButton>("BoutonSauve")->click();
        // The count is unchanged since the first store.
        QCOMPARE(F().Window().StatusLines().size(), before.size() + 1);
    }

    // Only a list that went whole into its file stops counting as not stored: the exit then
    // asks nothing about it.
    void theStoreButtonClearsTheMarkOnlyWhenStored_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PromptAnswer>("replace");
        QTest::addColumn<qint16>("listNotSaved");
        QTest::newRow("stored") << QStringLiteral("new.msu") << PromptAnswer::Yes << qint16(0);
        QTest::newRow("replacing refused")
            << QStringLiteral("old.msu") << PromptAnswer::No << qint16(-1);
        QTest::newRow("replaced") << QStringLiteral("old.msu") << PromptAnswer::Yes << qint16(0);
        QTest::newRow("cannot open") << QString() << PromptAnswer::Yes << qint16(-1);
    }
    void theStoreButtonClearsTheMarkOnlyWhenStored() {
        QFETCH(QString, name);
        QFETCH(PromptAnswer, replace);
        QFETCH(qint16, listNotSaved);
        StartProgram();
        TakeOneShots(2);
        // An empty old.msu makes the replace question come up for the rows that name it.
        QFile earlier(F().filesFolder.filePath(QStringLiteral("old.msu")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        ChooseName(F().prompts, name);
        F().prompts.answers = {replace, PromptAnswer::No, PromptAnswer::No};
        F().Child<QPushButton>("BoutonSauve")->click();
        QCOMPARE(ListNotSaved(), listNotSaved);
    }

    void threeOneShots_data() {
        QTest::addColumn<PromptAnswer>("header");
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<QString>("titleLine");
        // The typed title is trimmed of surrounding blanks, and a blank or cancelled title leaves
        // out the title line altogether.
        QTest::newRow("header and title") << PromptAnswer::Yes << "  Bench 4, channel A  "
                                          << "Title : Bench 4, channel A";
        QTest::newRow("input box cancelled") << PromptAnswer::Yes << ""
                                             << "";
        QTest::newRow("blank title") << PromptAnswer::Yes << "   "
                                     << "";
        QTest::newRow("no header") << PromptAnswer::No << ""
                                   << "";
    }
    void threeOneShots() {
        QFETCH(PromptAnswer, header);
        QFETCH(QString, typedTitle);
        QFETCH(QString, titleLine);
        StartProgram();
        TakeOneShots(3);
        ChooseName(F().prompts, QStringLiteral("bench.msu"));
        F().prompts.answers = {header};
        F().prompts.inputs = {typedTitle};
        F().Child<QPushButton>("BoutonSauve")->click();

        // The chooser counts as the first shown prompt, but Messages() lists only the header
        // question, so the modal dialog and the input box are not counted as messages.
        QCOMPARE(F().prompts.shown.first().kind, ShownPrompt::Kind::Modal);
        QCOMPARE(F().prompts.shown.first().title, QStringLiteral("Ampelio - Storing the measures"));
        QCOMPARE(F().prompts.Messages(), QStringList{HeaderQuestion});
        QCOMPARE(F().prompts.shown.at(1).icon, PromptIcon::Question);
        QCOMPARE(F().prompts.shown.at(1).buttons, PromptButtons::YesNo);

        QStringList expected;
        if (header == PromptAnswer::Yes) {
            // With a header the prompts are the chooser, the header question and the title input.
            QCOMPARE(F().prompts.shown.size(), 3);
            const ShownPrompt &input = F().prompts.shown.at(2);
            QCOMPARE(input.kind, ShownPrompt::Kind::Input);
            QCOMPARE(input.title, StoringTitle);
            QCOMPARE(input.text, QStringLiteral("Title (optional) included in the file header,\r"
                                                "choose \"Cancel\" for continuing without title."));
            // The header is the window title, the date line, the optional title and the list
            // title; the readings follow with or without a header.
            expected << F().Window().windowTitle() << QString(); // the date line, checked below
            if (!titleLine.isEmpty())
                expected << titleLine;
            expected << F().Window().ListTitle();
            QVERIFY(F().Window().ListTitle().startsWith(QStringLiteral("MEASUREMENTS (")));
        }
        expected << F().ListLines();

        const QByteArray bytes = ReadFile(F().filesFolder.filePath(QStringLiteral("bench.msu")));
        QVERIFY(bytes.endsWith("\r\n"));
        // Every newline in the file must belong to a CRLF pair.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        // Splitting on the final CRLF leaves an empty last element, which is removed here.
        lines.removeLast();
        QCOMPARE(lines.size(), expected.size());
        if (header == PromptAnswer::Yes) {
            // The date line is the short date in the default locale, " - ", and a 24-hour time
            // such as 14:03:59.
            const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                            QRegularExpression::escape(date) +
                                            QStringLiteral(" - [0-2]\\d:[0-5]\\d:[0-5]\\d")))
                         .match(lines.at(1))
                         .hasMatch(),
                     qPrintable(lines.at(1)));
            // The time cannot be predicted, so the line that matched is copied into expected
            // before the full comparison.
            expected[1] = lines.at(1);
        }
        QCOMPARE(lines, expected);
        QCOMPARE(ListNotSaved(), qint16(0));
    }

    void emptyListIsNotStored() {
        // The view has no lines, so the store stops and shows an information message under yet
        // another title.
        QCOMPARE(M().store.BoutonSauveClick(), StoreOutcome::NotStored);
        QCOMPARE(M().prompts.Messages(),
                 QStringList{"Storing the measures|The measurements list is empty."});
        QCOMPARE(M().prompts.shown.first().icon, PromptIcon::Information);
    }

    void cancelledChooserWritesNothing() {
        M().view.listLines = {QStringLiteral("1.5\t1")};
        M().prompts.whileModalShown = [](QDialog &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("BoutonNoFile"))->click();
        };
        const QStringList before = QDir(M().folder.path()).entryList(QDir::Files);
        QCOMPARE(M().store.BoutonSauveClick(), StoreOutcome::NotStored);
        QCOMPARE(M().store.SavePath, QString());
        QCOMPARE(M().prompts.Messages(), QStringList());
        // Comparing the folder's files before and after shows that a cancelled chooser creates no
        // file.
        QCOMPARE(QDir(M().folder.path()).entryList(QDir::Files), before);
    }

    void existingFile_data() {
        QTest::addColumn<PromptAnswer>("replace");
        QTest::newRow("No keeps it") << PromptAnswer::No;
        QTest::newRow("Yes replaces it") << PromptAnswer::Yes;
    }
    void existingFile() {
        QFETCH(PromptAnswer, replace);
        const QByteArray earlier(
            "earlier measurements\r\nwith a second line, longer than the list");
        const QString path = PrepareOverwrite(QStringLiteral("old.MSU"), earlier);
        QVERIFY(!path.isEmpty());
        ChooseName(M().prompts, QStringLiteral("old.MSU"));
        // The header question is answered No, so a replaced file must hold exactly the list lines.
        M().prompts.answers = {replace, PromptAnswer::No};
        const StoreOutcome outcome = M().store.BoutonSauveClick();

        QCOMPARE(M().prompts.Messages().first(), ReplaceQuestion);
        // Index 1 is the replace question, since index 0 is the chooser.
        QCOMPARE(M().prompts.shown.at(1).buttons, PromptButtons::YesNo);
        if (replace == PromptAnswer::No) {
            QCOMPARE(outcome, StoreOutcome::NotStored);
            QCOMPARE(ReadFile(path), earlier);
        } else {
            QCOMPARE(outcome, StoreOutcome::Stored);
            QCOMPARE(ReadFile(path), FileOf(M().view.listLines));
        }
    }

    void nameThatCannotBeOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe"); // the name is a named pipe's
        QTest::newRow("empty name: the folder itself") << QString() << false;
        QTest::newRow("a folder's name") << QStringLiteral("archive") << false;
        // A 300-character name is longer than common file systems allow for one name.
        QTest::newRow("a name the file system refuses") << QString(300, QLatin1Char('x')) << false;
        QTest::newRow("a named pipe's name") << QStringLiteral("pipe.MSU") << true;
    }
    void nameThatCannotBeOpened() {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        // Made in every row, so that the "archive" row names an existing folder.
        QVERIFY(QDir(M().folder.path()).mkdir(QStringLiteral("archive")));
        M().view.listLines = {QStringLiteral("1.5\t1")};
        ChooseName(M().prompts, name);
        // The expected path is built the same way the chooser joins folder and name, so the
        // message text can be compared exactly.
        const QString path = M().folder.path() + QLatin1Char('/') + name;
        std::optional<NamedPipe> namedPipe;
        if (pipe)
            QVERIFY(namedPipe.emplace(path).IsMade());
        QCOMPARE(M().store.BoutonSauveClick(), StoreOutcome::Failed);
        if (namedPipe)
            QVERIFY(!namedPipe->WasWaitedOn());
        // The only message is the error: neither the replace question nor the header question
        // comes up for these names, even for an existing folder or pipe.
        QCOMPARE(M().prompts.Messages(),
                 QStringList{"Storing measures|Can't open the file : " + path});
        QCOMPARE(M().prompts.shown.last().icon, PromptIcon::Critical);
    }

    void fullDiskKeepsTheEarlierFile() {
        const QByteArray earlier("earlier measurements\r\n");
        const QString path = PrepareOverwrite(QStringLiteral("full.msu"), earlier);
        QVERIFY(!path.isEmpty());
        const QStringList before = QDir(M().folder.path()).entryList(QDir::Files);
        ChooseName(M().prompts, QStringLiteral("full.msu"));
        // The earlier file is replaced with Yes and stored without a header.
        M().prompts.answers = {PromptAnswer::Yes, PromptAnswer::No};
        StoreOutcome outcome;
        {
            // The limit holds only inside this block, so the reads and listings below it run
            // without the limit.
            FileSizeLimit full(10);
            QVERIFY(full.IsActive());
            outcome = M().store.BoutonSauveClick();
        }
        QCOMPARE(outcome, StoreOutcome::Failed);
        QCOMPARE(M().prompts.Messages(),
                 QStringList({ReplaceQuestion, HeaderQuestion,
                              "Storing measures|Writing error in the file : " + path}));
        // Although the replacement was accepted, the failed write must leave the earlier bytes in
        // place.
        QCOMPARE(ReadFile(path), earlier);
        // The same file list as before shows that the failed store left no extra file behind.
        QCOMPARE(QDir(M().folder.path()).entryList(QDir::Files), before);
    }
};

// The program's windows and the chooser are widgets, so a full QApplication is needed.
QTEST_MAIN(TestMeasurementFile)
#include "tst_measurementfile.moc"
