// Storing the measurement list: one-shots taken from the simulated instrument stored with and
// without a header, the questions, the chooser's outcome, the error messages, and an earlier
// file kept whole when writing fails.
#include "FileSizeLimit.h"
#include "NamedPipe.h"
#include "ProgramFixture.h"
#include "app/program/StoreWiring.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString StoringTitle = QStringLiteral("Storing measures");
const QString HeaderQuestion = QStringLiteral("Storing measures|Do you wish a file header ?");
const QString ReplaceQuestion =
    QStringLiteral("Storing measures|Existing file, do you really want to replace data ?");

QByteArray FileOf(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMeasurementFile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_fixture;
    ProgramFixture &F() { return *m_fixture; }
    QString FilePath(const QString &name) { return F().filesFolder.filePath(name); }
    qint16 ListNotSaved() { return F().program->AcqState().ListNotSaved; }
    // The one store step that the Store button and the exit run.
    StoreOutcome Store() {
        return StoreList(F().program->Store(), F().program->AcqState(), F().program->Recording(),
                         F().Window().Status());
    }

    void TakeOneShots(int count) {
        for (int k = 1; k <= count; ++k) {
            F().ClickRun();
            QTRY_COMPARE(F().ListLines().size(), k);
        }
        QCOMPARE(ListNotSaved(), qint16(-1));
    }
    // The chooser, once shown, gets name typed and OK clicked.
    void ChooseName(const QString &name) {
        F().prompts.whileModalShown = [name](QDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("TextNomFic"))->setText(name);
            dialog.findChild<QPushButton *>(QStringLiteral("BoutonOKFile"))->click();
        };
    }
    // Three one-shots in the list and an earlier file of the given name in the folder.
    QString PrepareOverwrite(const QString &name, const QByteArray &earlier) {
        TakeOneShots(3);
        QFile file(FilePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size())
            return QString();
        return file.fileName();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        m_fixture = std::make_unique<ProgramFixture>();
        QVERIFY(F().Start());
    }
    void cleanup() { m_fixture.reset(); }

    // The chooser has gone once the list is stored: the status area says where it went.
    void theStatusAreaSaysWhereTheListWent() {
        TakeOneShots(1);
        const QStringList before = F().Window().StatusLines();
        ChooseName(QStringLiteral("bench.msu"));
        F().prompts.answers = {PromptAnswer::No};
        F().Child<QPushButton>("BoutonSauve")->click();
        QCOMPARE(F().Window().StatusLines(), before + QStringList("Stored in bench.msu"));
        QCOMPARE(F().Window().Status().LineToolTip(before.size()), FilePath("bench.msu"));
        // A store cancelled in the chooser says nothing.
        F().prompts.whileModalShown = [](QDialog &) {};
        F().Child<QPushButton>("BoutonSauve")->click();
        QCOMPARE(F().Window().StatusLines().size(), before.size() + 1);
    }

    void threeOneShots_data() {
        QTest::addColumn<PromptAnswer>("header");
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<QString>("titleLine");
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
        TakeOneShots(3);
        ChooseName(QStringLiteral("bench.msu"));
        F().prompts.answers = {header};
        F().prompts.inputs = {typedTitle};
        F().Child<QPushButton>("BoutonSauve")->click();

        QCOMPARE(F().prompts.shown.first().kind, ShownPrompt::Kind::Modal);
        QCOMPARE(F().prompts.shown.first().title, QStringLiteral("Ampelio - Storing the measures"));
        QCOMPARE(F().prompts.Messages(), QStringList{HeaderQuestion});
        QCOMPARE(F().prompts.shown.at(1).icon, PromptIcon::Question);
        QCOMPARE(F().prompts.shown.at(1).buttons, PromptButtons::YesNo);

        QStringList expected;
        if (header == PromptAnswer::Yes) {
            QCOMPARE(F().prompts.shown.size(), 3);
            const ShownPrompt &input = F().prompts.shown.at(2);
            QCOMPARE(input.kind, ShownPrompt::Kind::Input);
            QCOMPARE(input.title, StoringTitle);
            QCOMPARE(input.text, QStringLiteral("Title (optional) included in the file header,\r"
                                                "choose \"Cancel\" for continuing without title."));
            expected << F().Window().windowTitle() << QString(); // the date line, checked below
            if (!titleLine.isEmpty())
                expected << titleLine;
            expected << F().Window().ListTitle();
            QVERIFY(F().Window().ListTitle().startsWith(QStringLiteral("MEASUREMENTS (")));
        }
        expected << F().ListLines();

        const QByteArray bytes = ReadFile(FilePath(QStringLiteral("bench.msu")));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        QCOMPARE(lines.size(), expected.size());
        if (header == PromptAnswer::Yes) {
            const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                            QRegularExpression::escape(date) +
                                            QStringLiteral(" - [0-2]\\d:[0-5]\\d:[0-5]\\d")))
                         .match(lines.at(1))
                         .hasMatch(),
                     qPrintable(lines.at(1)));
            expected[1] = lines.at(1);
        }
        QCOMPARE(lines, expected);
        QCOMPARE(ListNotSaved(), qint16(0));
    }

    void emptyListIsNotStored() {
        QCOMPARE(Store(), StoreOutcome::NotStored);
        QCOMPARE(F().prompts.Messages(),
                 QStringList{"Storing the measures|The measurements list is empty."});
        QCOMPARE(F().prompts.shown.first().icon, PromptIcon::Information);
    }

    void cancelledChooserWritesNothing() {
        TakeOneShots(1);
        F().prompts.whileModalShown = [](QDialog &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("BoutonNoFile"))->click();
        };
        const QStringList before = QDir(F().filesFolder.path()).entryList(QDir::Files);
        QCOMPARE(Store(), StoreOutcome::NotStored);
        QCOMPARE(F().program->Store().SavePath, QString());
        QCOMPARE(F().prompts.Messages(), QStringList());
        QCOMPARE(QDir(F().filesFolder.path()).entryList(QDir::Files), before);
        QCOMPARE(ListNotSaved(), qint16(-1));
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
        ChooseName(QStringLiteral("old.MSU"));
        F().prompts.answers = {replace, PromptAnswer::No};
        const StoreOutcome outcome = Store();

        QCOMPARE(F().prompts.Messages().first(), ReplaceQuestion);
        QCOMPARE(F().prompts.shown.at(1).buttons, PromptButtons::YesNo);
        if (replace == PromptAnswer::No) {
            QCOMPARE(outcome, StoreOutcome::NotStored);
            QCOMPARE(ReadFile(path), earlier);
            QCOMPARE(ListNotSaved(), qint16(-1));
        } else {
            QCOMPARE(outcome, StoreOutcome::Stored);
            QCOMPARE(ReadFile(path), FileOf(F().ListLines()));
            QCOMPARE(ListNotSaved(), qint16(0));
        }
    }

    void nameThatCannotBeOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe"); // the name is a named pipe's
        QTest::newRow("empty name: the folder itself") << QString() << false;
        QTest::newRow("a folder's name") << QStringLiteral("archive") << false;
        QTest::newRow("a name the file system refuses") << QString(300, QLatin1Char('x')) << false;
        QTest::newRow("a named pipe's name") << QStringLiteral("pipe.MSU") << true;
    }
    void nameThatCannotBeOpened() {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        QVERIFY(QDir(F().filesFolder.path()).mkdir(QStringLiteral("archive")));
        TakeOneShots(1);
        ChooseName(name);
        const QString path = F().filesFolder.path() + QLatin1Char('/') + name;
        std::optional<NamedPipe> namedPipe;
        if (pipe)
            QVERIFY(namedPipe.emplace(path).IsMade());
        QCOMPARE(Store(), StoreOutcome::Failed);
        if (namedPipe)
            QVERIFY(!namedPipe->WasWaitedOn());
        QCOMPARE(F().prompts.Messages(),
                 QStringList{"Storing measures|Can't open the file : " + path});
        QCOMPARE(F().prompts.shown.last().icon, PromptIcon::Critical);
        QCOMPARE(ListNotSaved(), qint16(-1));
        QCOMPARE(F().ListLines().size(), 1);
    }

    void fullDiskKeepsTheEarlierFile() {
        const QByteArray earlier("earlier measurements\r\n");
        const QString path = PrepareOverwrite(QStringLiteral("full.msu"), earlier);
        QVERIFY(!path.isEmpty());
        const QStringList before = QDir(F().filesFolder.path()).entryList(QDir::Files);
        ChooseName(QStringLiteral("full.msu"));
        F().prompts.answers = {PromptAnswer::Yes, PromptAnswer::No};
        StoreOutcome outcome;
        {
            FileSizeLimit full(10);
            QVERIFY(full.IsActive());
            outcome = Store();
        }
        QCOMPARE(outcome, StoreOutcome::Failed);
        QCOMPARE(F().prompts.Messages(),
                 QStringList({ReplaceQuestion, HeaderQuestion,
                              "Storing measures|Writing error in the file : " + path}));
        QCOMPARE(ReadFile(path), earlier);
        QCOMPARE(QDir(F().filesFolder.path()).entryList(QDir::Files), before);
        QCOMPARE(ListNotSaved(), qint16(-1));
        QCOMPARE(F().ListLines().size(), 3);
    }
};

QTEST_MAIN(TestMeasurementFile)
#include "tst_measurementfile.moc"
