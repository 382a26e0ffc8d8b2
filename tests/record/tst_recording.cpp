// The recorder through the real program and the simulated instrument: what a series writes,
// a folder that cannot be written, a recording removed midway, a full disk, the list given back
// after an abnormal end (the program killed midway included) and what ends that offer.
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "PeakMemory.h"
#include "ProgramFixture.h"
#include "record/CsvText.h"
#include "record/Recorder.h"
#include "record/RunFacts.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString Tab = QStringLiteral("\t");
const QString RecoveryTitle = QStringLiteral("Recovering measurements");
const QString MadeAgain = QStringLiteral("Recording made again after its removal");
const QString NotOfferedBack = QStringLiteral("; a list not stored will not be offered back");
const QString MayBeOfferedBack =
    QStringLiteral("; the list offered back at the next start may not be this one");

QStringList RecordingNames(const QString &folder, const QString &pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void seriesRecorded_data();
    void seriesRecorded();
    void unwritableFolderTurnsRecordingOff();
    void readOnlyFolderOffersNoOtherList_data();
    void readOnlyFolderOffersNoOtherList();
    void fullDiskTurnsRecordingOff_data();
    void fullDiskTurnsRecordingOff();
    void removedRecordingMadeAgain_data();
    void removedRecordingMadeAgain();
    void cutRecordingGoesOn_data();
    void cutRecordingGoesOn();
    void unstoredListOffered_data();
    void unstoredListOffered();
    void offerComesAfterStartupMessages();
    void damagedRecordingGivesWhatParses_data();
    void damagedRecordingGivesWhatParses();
    void largeFilesReadInBoundedMemory_data();
    void largeFilesReadInBoundedMemory();
    void killedMidSeriesGivesReadingsBack();

private:
    ProgramFixture &F() { return *m_fixture; }
    QString Folder() { return F().program->Recordings().Folder(); }
    int RecoveryQuestions() const;
    int StatusLinesWith(const QString &text);

    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestRecording::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY(m_fixture->Start());
    // As an earlier normal run leaves it, so that restarts show no start-up messages.
    F().program->ParameterFile().MemoParameters();
}

void TestRecording::cleanup() {
    m_fixture.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

int TestRecording::RecoveryQuestions() const {
    return int(
        std::count_if(m_fixture->prompts.shown.cbegin(), m_fixture->prompts.shown.cend(),
                      [](const ShownPrompt &shown) { return shown.title == RecoveryTitle; }));
}

int TestRecording::StatusLinesWith(const QString &text) {
    return int(F().Window().StatusLines().count(text));
}

void TestRecording::seriesRecorded_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("offset"); // in December
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("dot locale, UTC")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("UTC") << "+00:00"
        << QStringList{"0.01234" + Tab + "0", "1.5" + Tab + "1 +", " O.L" + Tab + "2"};
    QTest::newRow("comma locale, Berlin")
        << QLocale(QLocale::German, QLocale::Germany) << QByteArray("Europe/Berlin") << "+01:00"
        << QStringList{"0,01234" + Tab + "0", "1,5" + Tab + "1 +", " O.L" + Tab + "2"};
}

void TestRecording::seriesRecorded() {
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, zone);
    QFETCH(QString, offset);
    QFETCH(QStringList, lines);
    QLocale::setDefault(locale);
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const auto restoreZone = qScopeGuard([&oldZone] {
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
    });
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QStringLiteral("3"));
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZValMax")->setText(QStringLiteral("1"));
    F().Child<QCheckBox>("CheckVMax")->setChecked(true);
    F().simulator.QueueReadings(
        {QStringLiteral("12.34 mV"), QStringLiteral("1.5 V"), QStringLiteral(" O.L")});
    F().ClickRun();
    QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 20000);
    QCOMPARE(F().ListLines(), lines);

    const QStringList names = RecordingNames(Folder(), QStringLiteral("series-*.csv"));
    QCOMPARE(names.size(), 1);
    const QString path = Folder() + '/' + names.first();
    const QList<QByteArray> fileLines = ReadAll(path).split('\n');
    QVERIFY(fileLines.first() == "time,seconds,line,value,unit,reading,mark,list\r");
    // The run's facts beside it, for its rows.
    const QList<FactRange> facts = ReadFacts(path);
    QCOMPARE(facts.size(), 1);
    QCOMPARE(facts.first().first, 1);
    const RunFacts expected = {{"port", F().simulator.TerminalPath()},
                               {"instrument", "KV5270 DIGITAL MULTIMETER SIMULATED V1.0"},
                               {"count", "3"},
                               {"delay s", "1"},
                               {"maximum", "1 (on)"},
                               {"minimum", "-10 (off)"},
                               {"action", "To mark"}};
    QCOMPARE(facts.first().facts, expected);

    QList<QStringList> rows;
    for (const QByteArray &line : fileLines) {
        if (!line.isEmpty() && !line.startsWith("time,"))
            rows << *ParseCsvRecord(QString::fromUtf8(line.chopped(1)));
    }
    QCOMPARE(rows.size(), 3);
    const QRegularExpression isoWithOffset(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})") +
        QRegularExpression::escape(offset) + '$');
    const QStringList values = {"0.01234", "1.5", ""};
    const QStringList units = {"V", "V", ""};
    const QStringList readings = {"12.34 mV", "1.5 V", " O.L"};
    const QStringList marks = {"", "+", ""};
    double previousSeconds = -1;
    for (int i = 0; i < 3; ++i) {
        const QStringList &row = rows.at(i);
        QVERIFY2(isoWithOffset.match(row.at(0)).hasMatch(), qPrintable(row.at(0)));
        const double seconds = row.at(1).toDouble();
        QVERIFY(i == 0 ? seconds == 0 : seconds > previousSeconds);
        previousSeconds = seconds;
        QCOMPARE(row.mid(2), QStringList({QString::number(i + 1), values.at(i), units.at(i),
                                          readings.at(i), marks.at(i), lines.at(i)}));
    }
    QCOMPARE(F().program->ListedReadings().Readings().size(), 3);
}

void TestRecording::unwritableFolderTurnsRecordingOff() {
    // A file where the folder should be: not even root can make the folder there.
    QVERIFY(QDir().mkpath(QFileInfo(Folder()).path()));
    QFile blocker(Folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto offLines = [this] {
        return F().Window().StatusLines().filter(QStringLiteral("Recording is off: "));
    };

    F().TakeOneShots({QStringLiteral("1.5 V")});
    QCOMPARE(offLines().size(), 1);
    F().TakeOneShots({QStringLiteral("2.5 V")});
    QCOMPARE(offLines().size(), 0);

    QCOMPARE(F().ListLines(), QStringList({"1.5" + Tab + "1", "2.5" + Tab + "2"}));
    QCOMPARE(F().Window().StatusLines().last(), QStringLiteral("Ready"));
    QVERIFY(F().prompts.shown.isEmpty());
    QCOMPARE(F().program->ListedReadings().Readings().size(), 2);
}

void TestRecording::readOnlyFolderOffersNoOtherList_data() {
    QTest::addColumn<QString>("second"); // what follows the first list: "series", "one-shots"
    QTest::addColumn<bool>("stateWritable");
    QTest::addColumn<QString>("off");  // how the status line ends when recording turns off
    QTest::addColumn<bool>("offered"); // the list on screen is offered back

    // The series' recording cannot be made: recording turns off.
    QTest::newRow("a series erases the list") << "series" << true << NotOfferedBack << false;
    // The one-shots' recording is open and its state written in place: both follow the list.
    QTest::newRow("erased, then one-shots") << "one-shots" << true << QString() << true;
    QTest::newRow("a state that cannot be emptied")
        << "series" << false << MayBeOfferedBack << false;
}

void TestRecording::readOnlyFolderOffersNoOtherList() {
    QFETCH(QString, second);
    QFETCH(bool, stateWritable);
    QFETCH(QString, off);
    QFETCH(bool, offered);
    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V"), QStringLiteral("3.5 V"),
                      QStringLiteral("4.5 V"), QStringLiteral("5.5 V"), QStringLiteral("6.5 V")});
    QCOMPARE(F().ListLines().size(), 6);
    const QString state = Folder() + QStringLiteral("/unstored-list");
    QVERIFY(QFileInfo(state).isFile());

    // The user makes the folder read-only; its files stay as they were. Root, which every
    // permission lets by, takes the next readings as an ordinary user, to whom the folders
    // on the way, the terminal and the files are open as to the user.
    constexpr auto Everyone = QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOwner |
                              QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (QString folder = QFileInfo(Folder()).path(); folder.startsWith(F().dataHome.path());
         folder = QFileInfo(folder).path())
        QVERIFY(QFile::setPermissions(folder, Everyone | QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(Folder(), Everyone));
    const auto writable = [](const QString &path) {
        return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther);
    };
    for (const QString &name : RecordingNames(Folder(), QStringLiteral("*.csv")))
        QVERIFY(writable(Folder() + '/' + name));
    QVERIFY(stateWritable
                ? writable(state)
                : QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    QVERIFY(writable(F().simulator.TerminalPath()));
    const auto restore = qScopeGuard([this] {
        QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    });
    {
        AsOrdinaryUser user(AsOrdinaryUser::Acts::InEverything);
        const QStringList readings = {QStringLiteral("7.5 V"), QStringLiteral("8.5 V"),
                                      QStringLiteral("9.5 V")};
        if (second == QLatin1String("series")) {
            F().simulator.QueueReadings(readings);
            F().Child<QCheckBox>("OneShootOption")->setChecked(false);
            F().Entry("ZCompteMesures")->setText(QStringLiteral("3"));
            F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
            F().ClickRun();
            QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 30000);
        } else {
            F().Child<QCheckBox>("OneShootOption")->setChecked(false);
            F().prompts.answers = {PromptAnswer::Yes};
            F().Child<QCheckBox>("OneShootOption")->setChecked(true);
            QVERIFY(F().ListLines().isEmpty());
            F().TakeOneShots(readings);
        }
    }
    const QStringList onScreen = F().ListLines();
    QCOMPARE(onScreen.size(), 3);
    QVERIFY(onScreen.first().startsWith(QStringLiteral("7.5\t")));
    // Said when recording turned off: whether the first list can still come back.
    const QStringList offLines = F().Window().StatusLines().filter(
        QRegularExpression(QStringLiteral("^Recording is off: ")));
    QCOMPARE(offLines.size(), off.isEmpty() ? 0 : 1);
    if (!off.isEmpty())
        QVERIFY2(offLines.first().endsWith(off), qPrintable(offLines.first()));

    // After an abnormal end, what is offered is the list that was on screen, or nothing.
    F().prompts.answers = {PromptAnswer::Yes};
    F().Restart();
    if (!stateWritable)
        return;
    QCOMPARE(RecoveryQuestions(), offered ? 1 : 0);
    QCOMPARE(F().ListLines(), offered ? onScreen : QStringList());
}

void TestRecording::fullDiskTurnsRecordingOff_data() {
    QTest::addColumn<bool>("fileSystem"); // a small file system filled up, else a size limit
    QTest::addColumn<QString>("reason");
    QTest::newRow("file system full") << true << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("file size limit") << false << QString::fromLocal8Bit(std::strerror(EFBIG));
}

void TestRecording::fullDiskTurnsRecordingOff() {
    QFETCH(bool, fileSystem);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(Folder()));
    const QByteArray folder = QFile::encodeName(Folder());
    std::optional<FileSizeLimit> limit;
    if (fileSystem && ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=16k") != 0)
        QSKIP("mounting a small file system needs root");
    const auto unmount = qScopeGuard([&] {
        limit.reset();
        if (fileSystem)
            ::umount2(folder.constData(), MNT_DETACH);
    });
    if (fileSystem) {
        // Today's one-shots recording ends a few bytes short of its block and the rest of the
        // file system is taken: the next lines find room for their first bytes only.
        QFile recording(Folder() + QStringLiteral("/one-shots-") +
                        QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv"));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        QVERIFY(recording.write("# " + QByteArray(4084, 'x') + "\r\n") == 4088);
        recording.close();
        QFile filler(Folder() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'x')) > 0) {
        }
    } else {
        QVERIFY(limit.emplace(10).IsActive());
    }

    // Said once: the next one-shot clears the status area and has nothing more to say.
    const QString off = QStringLiteral("Recording is off: ") + reason + NotOfferedBack;
    F().TakeOneShots({QStringLiteral("1.5 V")});
    QCOMPARE(StatusLinesWith(off), 1);
    F().TakeOneShots({QStringLiteral("2.5 V")});
    limit.reset();
    QCOMPARE(StatusLinesWith(off), 0);
    QCOMPARE(F().ListLines(), QStringList({"1.5" + Tab + "1", "2.5" + Tab + "2"}));
    QVERIFY(F().prompts.shown.isEmpty());
}

void TestRecording::removedRecordingMadeAgain_data() {
    QTest::addColumn<bool>("series");
    QTest::addColumn<QString>("removal");
    QTest::newRow("one-shots, folder removed") << false << "folder";
    QTest::newRow("one-shots, file removed") << false << "file";
    QTest::newRow("one-shots, folder moved away") << false << "move";
    QTest::newRow("one-shots, renamed away") << false << "rename";
    // As an editor saves, or "sed -i": another file renamed over it.
    QTest::newRow("one-shots, another renamed over it") << false << "replace";
    QTest::newRow("series, folder removed") << true << "folder";
}

void TestRecording::removedRecordingMadeAgain() {
    QFETCH(bool, series);
    QFETCH(QString, removal);
    const QString pattern =
        series ? QStringLiteral("series-*.csv") : QStringLiteral("one-shots-*.csv");
    const auto remove = [&] {
        const QStringList names = RecordingNames(Folder(), pattern);
        QCOMPARE(names.size(), 1);
        const QString path = Folder() + '/' + names.first();
        if (removal == QLatin1String("file")) {
            QVERIFY(QFile::remove(path));
        } else if (removal == QLatin1String("rename")) {
            QVERIFY(QFile::rename(path, path + QStringLiteral(".old")));
        } else if (removal == QLatin1String("replace")) {
            QFile other(path + QStringLiteral(".new"));
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write("notes\r\n") == 7);
            other.close();
            QCOMPARE(::rename(QFile::encodeName(other.fileName()).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        } else if (removal == QLatin1String("move"))
            QVERIFY(QDir().rename(Folder(), Folder() + QStringLiteral("-moved")));
        else if (removal == QLatin1String("folder"))
            QVERIFY(QDir(Folder()).removeRecursively());
    };
    if (series) {
        QStringList readings;
        for (int i = 1; i <= 5; ++i)
            readings << QString::number(i) + QStringLiteral(".5 V");
        F().simulator.QueueReadings(readings);
        F().Child<QCheckBox>("OneShootOption")->setChecked(false);
        F().Entry("ZCompteMesures")->setText(QStringLiteral("5"));
        F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
        F().ClickRun();
        // Readings come a second apart: the removal falls between two of them.
        QTRY_VERIFY_WITH_TIMEOUT(F().ListLines().size() >= 2, 20000);
        remove();
        QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 30000);
        QCOMPARE(StatusLinesWith(MadeAgain), 1);
    } else {
        F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});
        remove();
        F().TakeOneShots({QStringLiteral("3.5 V")});
        QCOMPARE(StatusLinesWith(MadeAgain), 1);
        // Said once: the next one-shot clears the status area and has nothing more to say.
        F().TakeOneShots({QStringLiteral("4.5 V")});
        QCOMPARE(StatusLinesWith(MadeAgain), 0);
    }
    const QStringList lines = F().ListLines();
    QCOMPARE(lines.size(), series ? 5 : 4);
    QVERIFY(F().Window().StatusLines().filter(QStringLiteral("Recording is off")).isEmpty());

    // The file made again holds its header and every line of the list, numbered from 1, its
    // facts beside it. A file put in its place is no recording: it is left as it is, and the
    // recording is made again beside it.
    QStringList names = RecordingNames(Folder(), pattern);
    if (removal == QLatin1String("replace")) {
        QCOMPARE(names.size(), 2);
        QCOMPARE(ReadAll(Folder() + '/' + names.last()), QByteArray("notes\r\n"));
        names.removeLast();
    }
    QCOMPARE(names.size(), 1);
    const QString path = Folder() + '/' + names.first();
    QVERIFY(ReadAll(path).startsWith("time,seconds,line,value,unit,reading,mark,list\r\n"));
    QStringList recorded;
    for (const RecordedReading &reading : ParseReadings(ReadAll(path), series)) {
        recorded << reading.listLine;
        QCOMPARE(reading.sequence, recorded.size());
    }
    QCOMPARE(recorded, lines);
    QCOMPARE(ReadFacts(path).size(), 1);
    QCOMPARE(FactValue(ReadFacts(path).first().facts, "port"), F().simulator.TerminalPath());

    // After an abnormal end, the whole list comes back.
    F().prompts.answers = {PromptAnswer::Yes};
    F().Restart();
    QCOMPARE(RecoveryQuestions(), 1);
    QCOMPARE(F().ListLines(), lines);
}

void TestRecording::cutRecordingGoesOn_data() {
    QTest::addColumn<QByteArray>("content"); // the day's recording before the program's readings
    QTest::addColumn<int>("kept");           // its readings that stay readable
    QTest::addColumn<qint64>("next");        // the number of the first reading taken
    QTest::addColumn<bool>("beside");        // the readings go to a recording beside it

    const QByteArray header = "time,seconds,line,value,unit,reading,mark,list\r\n";
    const QByteArray first = "2026-12-13T10:00:00.000+01:00,0.000,1,1.5,V,1.5 V,,\"1.5\t1\"\r\n";
    const QByteArray second = "2026-12-13T10:00:01.000+01:00,0.000,2,0.0000025,\xc2\xb5"
                              "V,2.5 \xc2\xb5V,,\"2.5\t2\"\r\n";
    QTest::newRow("the header alone") << header << 0 << 1LL << false;
    QTest::newRow("the header cut short") << header.left(12) << 0 << 1LL << false;
    // The line cut short took its number.
    QTest::newRow("a last line cut short") << header + first + second.left(40) << 1 << 3LL << false;
    // The cut falls between the two bytes of the micro sign.
    QTest::newRow("a last line cut inside a character")
        << header + first + second.left(second.indexOf("\xc2\xb5") + 1) << 1 << 3LL << false;
    QTest::newRow("a whole last line without its LF")
        << header + first + second.chopped(1) << 2 << 3LL << false;
    // Made before, with the list's text in `line` and "#" lines: left as it is.
    QTest::newRow("the day's early recording")
        << QByteArray("time,seconds,line,value,unit,reading,mark\r\n# port: Com1\r\n"
                      "2026-12-13T10:00:00.000+01:00,0.000,\"1.5\t1\",1.5,V,1.5 V,\r\n")
        << 0 << 1LL << true;
}

void TestRecording::cutRecordingGoesOn() {
    QFETCH(QByteArray, content);
    QFETCH(int, kept);
    QFETCH(qint64, next);
    QFETCH(bool, beside);
    const QString stem =
        Folder() + QStringLiteral("/one-shots-") + QDate::currentDate().toString(Qt::ISODate);
    QVERIFY(QDir().mkpath(Folder()));
    QFile file(stem + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});
    const QStringList lines = F().ListLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(F().Window().StatusLines().filter(QStringLiteral("Recording is off")).isEmpty());

    // What was kept stays as it was; each reading after it has a line of its own, under the
    // header row, numbered on.
    const QString path = beside ? stem + QStringLiteral("-2.csv") : file.fileName();
    const QByteArray written = ReadAll(path);
    if (beside)
        QCOMPARE(ReadAll(file.fileName()), content);
    else
        QVERIFY(written.startsWith(content));
    QVERIFY(written.startsWith("time,seconds,line,value,unit,reading,mark,list\r\n"));
    QStringList recorded;
    QList<qint64> numbers;
    for (const RecordedReading &reading : ParseReadings(written, false)) {
        recorded << reading.listLine;
        numbers << reading.sequence;
    }
    QCOMPARE(recorded.size(), kept + 2);
    QCOMPARE(recorded.mid(kept), lines);
    QCOMPARE(numbers.mid(kept), QList<qint64>({next, next + 1}));

    // After an abnormal end, the list comes back: its own lines, none of those before it.
    F().prompts.answers = {PromptAnswer::Yes};
    F().Restart();
    QCOMPARE(RecoveryQuestions(), 1);
    QCOMPARE(F().ListLines(), lines);
}

void TestRecording::unstoredListOffered_data() {
    QTest::addColumn<QString>("before"); // what happens before the program ends
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<int>("offered");     // readings named in the question, 0 for no question
    QTest::addColumn<bool>("askedAgain"); // on the start after that

    QTest::newRow("killed, Yes") << "" << PromptAnswer::Yes << 3 << true;
    QTest::newRow("killed, No") << "" << PromptAnswer::No << 3 << false;
    QTest::newRow("stored") << "store" << PromptAnswer::Yes << 0 << false;
    QTest::newRow("stored, then one more") << "store+1" << PromptAnswer::Yes << 4 << true;
    QTest::newRow("normal exit") << "exit" << PromptAnswer::Yes << 0 << false;
    QTest::newRow("list cleared") << "clear" << PromptAnswer::Yes << 0 << false;
    // The list goes on unrecorded: its first part alone is not offered as the list.
    QTest::newRow("recording turned off") << "off" << PromptAnswer::Yes << 0 << false;
}

void TestRecording::unstoredListOffered() {
    QFETCH(QString, before);
    QFETCH(PromptAnswer, answer);
    QFETCH(int, offered);
    QFETCH(bool, askedAgain);

    F().TakeOneShots({QStringLiteral("1.5 V"), QStringLiteral("2.5 V"), QStringLiteral("12.5 mV")});
    QStringList lines = F().ListLines();
    if (before.startsWith(QLatin1String("store")))
        F().program->Recordings().ListStored();
    if (before == QLatin1String("store+1")) {
        F().TakeOneShots({QStringLiteral("4.5 V")});
        lines = F().ListLines();
    }
    if (before == QLatin1String("exit"))
        F().program->Recordings().NormalExit();
    if (before == QLatin1String("off")) {
        // The next line finds no room in its recording.
        const FileSizeLimit limit(1);
        QVERIFY(limit.IsActive());
        F().TakeOneShots({QStringLiteral("4.5 V")});
        QCOMPARE(F().ListLines().size(), 4);
        QVERIFY(F().program->Recordings().IsOff());
    }
    if (before == QLatin1String("clear")) {
        F().Child<QCheckBox>("OneShootOption")->setChecked(false);
        F().prompts.answers = {PromptAnswer::Yes};
        F().Child<QCheckBox>("OneShootOption")->setChecked(true);
        QVERIFY(F().ListLines().isEmpty());
    }

    F().prompts.answers = {answer};
    F().Restart();
    QCOMPARE(RecoveryQuestions(), offered > 0 ? 1 : 0);
    if (offered > 0) {
        const ShownPrompt &question = F().prompts.shown.first();
        QCOMPARE(question.icon, PromptIcon::Question);
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QVERIFY2(question.text.contains(QString::number(offered) + " measurements, taken from "),
                 qPrintable(question.text));
    }
    const bool restored = offered > 0 && answer == PromptAnswer::Yes;
    QCOMPARE(F().ListLines(), restored ? lines : QStringList());
    if (restored) {
        QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V)"));
        QCOMPARE(F().program->AcquisitionFlags().ListNotSaved, qint16(-1));
        QCOMPARE(F().program->ListedReadings().Readings().size(), offered);
        // The next one-shot follows the restored lines.
        F().TakeOneShots({QStringLiteral("5.5 V")});
        QCOMPARE(F().ListLines().last(), "5.5" + Tab + QString::number(offered + 1));
    }

    F().Restart();
    QCOMPARE(RecoveryQuestions(), askedAgain ? 1 : 0);
}

void TestRecording::offerComesAfterStartupMessages() {
    F().TakeOneShots({QStringLiteral("1.5 V")});
    QVERIFY(QFile::remove(F().filesFolder.filePath(QStringLiteral("KV5270.PAR"))));
    F().Restart();
    QVERIFY(F().prompts.shown.size() >= 2);
    QCOMPARE(F().prompts.shown.last().title, RecoveryTitle);
    QCOMPARE(RecoveryQuestions(), 1);
    QCOMPARE(F().ListLines(), QStringList{"1.5" + Tab + "1"});
}

void TestRecording::damagedRecordingGivesWhatParses_data() {
    QTest::addColumn<QByteArray>("recording");
    QTest::addColumn<QByteArray>("state"); // "NAME" stands for the recording's name
    QTest::addColumn<QStringList>("lines");

    const QByteArray header = "time,seconds,line,value,unit,reading,mark\r\n";
    const QByteArray first = "2026-12-13T10:00:00.000+01:00,0.000,1\t0,1,V,1.0000 V,\r\n";
    const QByteArray second = "2026-12-13T10:00:01.000+01:00,1.000,2\t1 +,2,V,2.0000 V,+\r\n";
    const QStringList both = {"1\t0", "2\t1 +"};

    QTest::newRow("sound") << header + first + second << QByteArray("NAME\t0\n") << both;
    QTest::newRow("half-written last line")
        << header + first + second + "2026-12-13T10:00:02.0" << QByteArray("NAME\t0\n") << both;
    QTest::newRow("binary junk") << header + first + QByteArray("\x00\xff\x01,\"\x80\r\n", 8) +
                                        second
                                 << QByteArray("NAME\t0\n") << both;
    QTest::newRow("broken quotes") << header + "\"2026-12-13T10:00:00.000+01:00,0\r\n" + second
                                   << QByteArray("NAME\t0\n") << QStringList{"2\t1 +"};
    QTest::newRow("state with junk and a missing file")
        << header + first << QByteArray("\x01garbage\nseries-gone.csv\t0\nNAME\t0\nNAME\tx\n")
        << QStringList{"1\t0"};
    QTest::newRow("state pointing outside the folder")
        << header + first << QByteArray("../series-x.csv\t0\n") << QStringList();
    QTest::newRow("offset past the end")
        << header + first << QByteArray("NAME\t99999\n") << QStringList();
    // The current columns: the list's text of any kind in a column of its own, put back as it
    // was; a row of early columns after them (an older program's) read too.
    QTest::newRow("current rows")
        << "time,seconds,line,value,unit,reading,mark,list\r\n"
           "2026-12-13T10:00:00.000+01:00,0.000,1,1,V,1 V,,\"1,5\t0 \"\"\xc2\xb5\"\" +\"\r\n"
           "2026-12-13T10:00:01.000+01:00,1.000,2,2,V,2 V,+,\"\xe2\x80\x94"
           "2\t1,\"\r\n" +
               second
        << QByteArray("NAME\t0\n") << QStringList{"1,5\t0 \"\u00b5\" +", "\u20142\t1,", "2\t1 +"};
}

void TestRecording::damagedRecordingGivesWhatParses() {
    QFETCH(QByteArray, recording);
    QFETCH(QByteArray, state);
    QFETCH(QStringList, lines);
    const QString name = QStringLiteral("series-2026-12-13-100000.csv");
    QVERIFY(QDir().mkpath(Folder()));
    QFile file(Folder() + '/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recording);
    file.close();
    QFile stateFile(Folder() + QStringLiteral("/unstored-list"));
    QVERIFY(stateFile.open(QIODevice::WriteOnly));
    stateFile.write(QByteArray(state).replace("NAME", name.toUtf8()));
    stateFile.close();

    F().Restart();
    QCOMPARE(RecoveryQuestions(), lines.isEmpty() ? 0 : 1);
    QCOMPARE(F().ListLines(), lines);
}

void TestRecording::largeFilesReadInBoundedMemory_data() {
    QTest::addColumn<qint64>("recordingGap"); // bytes without a line end before the readings
    QTest::addColumn<qint64>("stateGap");     // bytes without a line end after the state's line
    QTest::addColumn<bool>("fromGap");        // the list begins before the gap, not after it
    QTest::addColumn<QStringList>("lines");

    const QStringList both = {"1\t0", "2\t1 +"};
    const qint64 gigabyte = 1LL << 30;
    QTest::newRow("list at the end of a day's large recording") << gigabyte << 0LL << false << both;
    QTest::newRow("list over a line far too long") << gigabyte << 0LL << true << both;
    QTest::newRow("state far larger than any list's place")
        << 0LL << gigabyte << false << QStringList();
}

void TestRecording::largeFilesReadInBoundedMemory() {
    QFETCH(qint64, recordingGap);
    QFETCH(qint64, stateGap);
    QFETCH(bool, fromGap);
    QFETCH(QStringList, lines);
    const QByteArray header = "time,seconds,line,value,unit,reading,mark\r\n";
    const QByteArray readings = "2026-12-13T10:00:00.000+01:00,0.000,1\t0,1,V,1.0000 V,\r\n"
                                "2026-12-13T10:00:01.000+01:00,1.000,2\t1 +,2,V,2.0000 V,+\r\n";
    const QString name = QStringLiteral("series-2026-12-13-100000.csv");
    QVERIFY(QDir().mkpath(Folder()));
    // Gaps of zeros take no room on the disk.
    QFile file(Folder() + '/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(header) == header.size());
    QVERIFY(file.resize(header.size() + recordingGap));
    QVERIFY(file.seek(file.size()));
    QVERIFY(file.write("\r\n" + readings) > 0);
    const qint64 listStart = fromGap ? header.size() : file.size() - readings.size();
    file.close();
    QFile state(Folder() + QStringLiteral("/unstored-list"));
    QVERIFY(state.open(QIODevice::WriteOnly));
    QVERIFY(state.write(name.toUtf8() + '\t' + QByteArray::number(listStart) + '\n') > 0);
    QVERIFY(state.resize(state.size() + stateGap));
    state.close();

    const PeakMemory memory;
    QVERIFY(memory.IsReset());
    F().Restart();
    QCOMPARE(RecoveryQuestions(), lines.isEmpty() ? 0 : 1);
    QCOMPARE(F().ListLines(), lines);
    QVERIFY2(!PeakMemory::Meaningful || memory.RiseBytes() < 100 << 20,
             QByteArray::number(memory.RiseBytes()));
}

void TestRecording::killedMidSeriesGivesReadingsBack() {
    // Exact readings, so that what comes back can be told from what was sent.
    QStringList sent;
    for (int i = 1; i <= 40; ++i)
        sent << QString::number(i) + QStringLiteral(".25 V");
    F().simulator.QueueReadings(sent);
    F().simulator.ClearRecords();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), F().dataHome.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(SERIES_CHILD),
                {F().simulator.TerminalPath(), QString::number(sent.size())});
    QVERIFY(child.waitForStarted());
    // Reading k is on the disk before reading k+1 is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(F().ReadingTimes().size() >= 4, 30000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const int asked = int(F().ReadingTimes().size());
    QVERIFY(asked < sent.size());

    QCoreApplication::setApplicationName(QStringLiteral("Ampelio"));
    F().prompts.answers = {PromptAnswer::Yes};
    F().Restart();
    QCoreApplication::setApplicationName(QString());
    QCOMPARE(RecoveryQuestions(), 1);
    const QStringList lines = F().ListLines();
    // Every reading asked for before the last one is back, in order, with its nominal time.
    QVERIFY2(lines.size() >= asked - 1 && lines.size() <= asked, qPrintable(lines.join('|')));
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), QString::number(i + 1) + ".25" + Tab + QString::number(i));
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V, s)"));
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
