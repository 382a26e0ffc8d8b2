// The recordings of both front ends as other programs see them: one table (a header row, then
// rows of its columns, read by a plain CSV reader), rows numbered on across a resume, the list's
// text kept whatever it holds, the run's facts beside the recording by ranges of rows; files of
// the earlier columns still read by the plot, the recovery and the log's resume; a facts file
// missing or damaged never costs a row.
#include "FileBytes.h"
#include "ProcessRun.h"
#include "ProgramFixture.h"
#include "record/CsvText.h"
#include "record/Recorder.h"
#include "record/RecordingFollower.h"
#include "record/RecordingReader.h"
#include "record/RunFacts.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QByteArray Header = "time,seconds,line,value,unit,reading,mark,list\r\n";

QByteArray Sample(const QString &name) {
    return ReadAll(QStringLiteral(SOURCE_DIR "/tests/record/early/") + name);
}

// The rows of a CSV file as Python's csv module reads it, without options; with no Python, as
// this program's reader reads each line (no line of it may start with "#").
QList<QStringList> PlainCsvRows(const QString &path) {
    QList<QStringList> rows;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        for (const QByteArray &line : ReadAll(path).split('\n')) {
            if (line.isEmpty())
                continue;
            if (line.startsWith('#'))
                return {};
            rows << ParseCsvRecord(QString::fromUtf8(line.chopped(1))).value_or(QStringList());
        }
        return rows;
    }
    const ProcessRun run =
        RunToEnd(python, {"-c",
                          "import csv, json, sys\n"
                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                          "    print(json.dumps(list(csv.reader(f))))\n",
                          path});
    if (!run.finished || run.exitCode != 0)
        return {};
    for (const QJsonValue &row : QJsonDocument::fromJson(run.out.toUtf8()).array())
        rows << row.toVariant().toStringList();
    return rows;
}

// The readings of a recording as the plot reads it, facts file included.
QList<RecordedReading> PlotReadings(const QString &path, RecordingReader *reader = nullptr) {
    RecordingFollower follower(path);
    QSignalSpy read(&follower, &RecordingFollower::LinesRead);
    QList<RecordedReading> readings;
    if (!follower.Start())
        return readings;
    if (!QTest::qWaitFor([&] { return follower.BytesRead() == QFileInfo(path).size(); }, 20000))
        qWarning("The plot did not read the whole of %s", qPrintable(path));
    for (const QList<QVariant> &signal : std::as_const(read))
        readings += signal.first().value<QList<RecordedReading>>();
    if (reader)
        *reader = follower.Reader();
    return readings;
}

} // namespace

class TestRecordingFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_fixture.reset(); }

    void bothFrontEndsWriteOneTable_data();
    void bothFrontEndsWriteOneTable();
    void factsChangeWithinAFile_data();
    void factsChangeWithinAFile();
    void listTextAndFactsRoundTrip_data();
    void listTextAndFactsRoundTrip();
    void earlyRecordingsStillRead_data();
    void earlyRecordingsStillRead();
    void damagedFactsCostNoRow_data();
    void damagedFactsCostNoRow();
    void factsFileIsNoRecording();
    void factsGoWithTheirRecording();

private:
    ProgramFixture &F() { return *m_fixture; }
    QString Folder() { return F().program->Recordings().Folder(); }
    ProcessRun Cli(const QStringList &arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AMPELIO_COM1"), F().simulator.TerminalPath());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
        // The window of this process holds no port, but would refuse its own to the log.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        return RunToEnd(QStringLiteral(AMPELIO_CLI), arguments, environment);
    }
    void RunSeries(const QStringList &readings, const QString &delay) {
        F().simulator.QueueReadings(readings);
        F().Child<QCheckBox>("OneShootOption")->setChecked(false);
        F().Entry("ZCompteMesures")->setText(QString::number(readings.size()));
        F().Entry("ZTemps2Mesures")->setText(delay);
        F().ClickRun();
        QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 30000);
    }
    QString OnlyRecording(const QString &pattern) {
        const QStringList names = QDir(Folder()).entryList({pattern}, QDir::Files);
        return names.size() == 1 ? Folder() + '/' + names.first() : QString();
    }

    std::unique_ptr<ProgramFixture> m_fixture;
    QTemporaryDir m_folder;
};

void TestRecordingFiles::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY(m_fixture->Start());
    F().program->ParameterFile().MemoParameters();
}

void TestRecordingFiles::bothFrontEndsWriteOneTable_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the window's one-shots") << "one-shots";
    QTest::newRow("the window's series") << "series";
    QTest::newRow("the log, resumed") << "log";
}

void TestRecordingFiles::bothFrontEndsWriteOneTable() {
    QFETCH(QString, how);
    const QStringList readings = {"1.5 V", "-2.25 mV", " O.L", "12.5 uA"};
    QString path;
    QStringList listed;
    if (how == QLatin1String("log")) {
        path = m_folder.filePath(QStringLiteral("bench.csv"));
        F().simulator.QueueReadings(readings);
        for (const char *count : {"3", "1"}) {
            const ProcessRun run =
                Cli({"log", "--interval", "0.05", "--count", count, "--max", "1", "--csv", path});
            QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        }
    } else {
        if (how == QLatin1String("series"))
            RunSeries(readings, QStringLiteral("1"));
        else
            F().TakeOneShots(readings);
        path = OnlyRecording(how + QStringLiteral("-*.csv"));
        QVERIFY(!path.isEmpty());
        listed = F().ListLines();
    }

    // One table: its header, then rows of as many fields, numbered 1, 2, ...
    const QList<QStringList> rows = PlainCsvRows(path);
    QCOMPARE(rows.size(), readings.size() + 1);
    QCOMPARE(rows.first(), ReadingColumns());
    QStringList readingColumn;
    QStringList listColumn;
    for (int k = 1; k < rows.size(); ++k) {
        QCOMPARE(rows.at(k).size(), ReadingColumns().size());
        QCOMPARE(rows.at(k).at(2), QString::number(k));
        readingColumn << rows.at(k).at(5);
        listColumn << rows.at(k).at(7);
    }
    QCOMPARE(readingColumn, readings);
    // The list's text as the window lists it; the log's at its nominal times, each run from 0,
    // on the pace's steps (a busy machine may skip one).
    if (listed.isEmpty()) {
        const QStringList values = {"1.5", "-0.00225", " O.L", "0.0125"};
        const QStringList marks = {" +", "", "", ""};
        for (int k = 0; k < listColumn.size(); ++k) {
            const QString time = listColumn.at(k).section('\t', 1).section(' ', 0, 0);
            const double steps = time.toDouble() / 0.05;
            QCOMPARE(listColumn.at(k), values.at(k) + '\t' + time + marks.at(k));
            QVERIFY2(std::abs(steps - std::round(steps)) < 1e-6, qPrintable(time));
            QVERIFY(k == 3 ? time == "0" : time.toDouble() >= 0.05 * k);
        }
        listed = listColumn;
    }
    QCOMPARE(listColumn, listed);
    // The plot reads the same.
    QStringList plotted;
    for (const RecordedReading &reading : PlotReadings(path))
        plotted << reading.listLine;
    QCOMPARE(plotted, listed);
    // The run's facts are beside it, not in it.
    QVERIFY(!ReadFacts(path).isEmpty());
    QCOMPARE(FactValue(ReadFacts(path).first().facts, "instrument"),
             QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0"));
}

void TestRecordingFiles::factsChangeWithinAFile_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<qint64>>("bounds"); // first and last row of each range; 0: open
    QTest::addColumn<QStringList>("delays");   // "delay s" of each range
    QTest::newRow("two logs at two paces")
        << "log" << QList<qint64>{1, 2, 3, 5} << QStringList{"0.05", "0.1"};
    QTest::newRow("one-shots of two runs")
        << "one-shots" << QList<qint64>{1, 2, 3, 0} << QStringList{"", ""};
}

void TestRecordingFiles::factsChangeWithinAFile() {
    QFETCH(QString, how);
    QFETCH(QList<qint64>, bounds);
    QFETCH(QStringList, delays);
    QString path;
    if (how == QLatin1String("log")) {
        path = m_folder.filePath(QStringLiteral("two paces.csv"));
        ProcessRun run = Cli({"log", "--interval", "0.05", "--count", "2", "--csv", path});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        run = Cli({"log", "--interval", "0.1", "--count", "3", "--max", "2.5", "--csv", path});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    } else {
        F().TakeOneShots({"1.5 V", "2.5 V"});
        F().Restart();
        F().TakeOneShots({"3.5 V"});
        path = OnlyRecording(QStringLiteral("one-shots-*.csv"));
    }
    const QList<FactRange> ranges = ReadFacts(path);
    QCOMPARE(ranges.size(), delays.size());
    for (int i = 0; i < ranges.size(); ++i) {
        QCOMPARE(ranges.at(i).first, bounds.at(2 * i));
        QCOMPARE(ranges.at(i).last, bounds.at(2 * i + 1));
        QCOMPARE(FactValue(ranges.at(i).facts, "delay s"), delays.at(i));
    }
    // The plot takes each row's facts from its range, and the latest for the whole.
    RecordingReader reader;
    const QList<RecordedReading> readings = PlotReadings(path, &reader);
    QCOMPARE(readings.size(), how == QLatin1String("log") ? 5 : 3);
    for (const RecordedReading &reading : readings)
        QCOMPARE(reading.series, !delays.first().isEmpty());
    QCOMPARE(reader.Fact("delay s"), delays.last());
    if (how == QLatin1String("log"))
        QCOMPARE(reader.Thresholds().maximum, std::optional<double>(2.5));
}

void TestRecordingFiles::listTextAndFactsRoundTrip_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<QString>("name"); // of a fact of another program's
    QTest::newRow("tabs, quotes and commas")
        << QStringList{"1,5\t0 +", "\"2\"\t1", ",\t,", "\t\t"} << "a \"quoted\", \\ name"
        << "a=b";
    QTest::newRow("blanks at the ends, non-ASCII")
        << QStringList{" O.L\t2 ", "12,5 \u00b5V\t3", "\u2014\t\u00e9\u00e8"}
        << "\u00b5-meter \u00b0C \u2014 \x01\x7f\tend\\x41"
        << "[rows 9-]";
}

void TestRecordingFiles::listTextAndFactsRoundTrip() {
    QFETCH(QStringList, lines);
    QFETCH(QString, fact);
    QFETCH(QString, name);
    const QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("recordings"));
    ListReadings list;
    QStringList reported;
    const RunFacts facts = {{"port", "Com1"}, {"instrument", fact}, {name, "x=y"}};
    {
        Recorder recorder(folder, list, [&](const QString &line) { reported << line; });
        for (const QString &line : lines) {
            const RecordedReading reading =
                MakeRecordedReading("1.5 V", line, {}, false, 10, QDateTime::currentDateTime());
            recorder.Record(reading, facts, false);
            list.Append(reading);
        }
        QCOMPARE(reported, QStringList());
        QStringList back;
        for (const RecordedReading &reading : recorder.UnstoredReadings(100))
            back << reading.listLine;
        QCOMPARE(back, lines);
    }
    const QStringList names = QDir(folder).entryList({"one-shots-*.csv"}, QDir::Files);
    QCOMPARE(names.size(), 1);
    const QString path = folder + '/' + names.first();
    QStringList plain;
    for (const QStringList &row : PlainCsvRows(path).mid(1))
        plain << row.value(7);
    QCOMPARE(plain, lines);
    QStringList plotted;
    for (const RecordedReading &reading : PlotReadings(path))
        plotted << reading.listLine;
    QCOMPARE(plotted, lines);
    // Closed at the end: its range has its last row; every character comes back.
    const QList<FactRange> ranges = ReadFacts(path);
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().last, qint64(lines.size()));
    QCOMPARE(ranges.first().facts, facts);
    // Each on a line of its own: no value starts a line or a group.
    QCOMPARE(ReadAll(FactsPath(path)).count('\n'), 4);
}

void TestRecordingFiles::earlyRecordingsStillRead_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("name"); // as the window named it; empty: a log
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("series");
    QTest::addColumn<QString>("maximum"); // the plot's, from its "#" lines
    QTest::addColumn<qint64>("next");     // the number of the first row a log adds

    QTest::newRow("the window's series")
        << "window-series.csv"
        << "series-2026-11-02-091500.csv"
        << QStringList{"0,98765\t0", "1,6\t2 +", " O.L\t4", "-0,0125\t6"} << true << "1.5" << 1LL;
    QTest::newRow("the window's one-shots, two ports")
        << "window-one-shots.csv"
        << "one-shots-2026-11-02.csv" << QStringList{"1.5\t1", "0.0025\t2", "1005000\t1"} << false
        << "" << 1LL;
    // Its rows of a reply that was no reading, or of a failure, were never the plot's.
    QTest::newRow("the log's") << "log.csv"
                               << "" << QStringList{"1", "4"} << false << "" << 5LL;
}

void TestRecordingFiles::earlyRecordingsStillRead() {
    QFETCH(QString, sample);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(bool, series);
    QFETCH(QString, maximum);
    QFETCH(qint64, next);
    const QByteArray early = Sample(sample);
    QVERIFY(early.startsWith("time,seconds,line,value,unit,reading,mark\r\n"));

    // The plot.
    const QString copy = m_folder.filePath(sample);
    QVERIFY(WriteFile(copy, early));
    RecordingReader reader;
    QStringList plotted;
    for (const RecordedReading &reading : PlotReadings(copy, &reader)) {
        plotted << reading.listLine;
        QCOMPARE(reading.series, series);
    }
    QCOMPARE(plotted, lines);
    QCOMPARE(reader.Thresholds().maximum,
             maximum.isEmpty() ? std::nullopt : std::optional<double>(maximum.toDouble()));

    // The recovery of a list left in it.
    if (!name.isEmpty()) {
        QVERIFY(QDir().mkpath(Folder()));
        QVERIFY(WriteFile(Folder() + '/' + name, early));
        QVERIFY(WriteFile(Folder() + QStringLiteral("/unstored-list"), name.toUtf8() + "\t0\n"));
        F().prompts.answers = {PromptAnswer::Yes};
        F().Restart();
        QCOMPARE(F().ListLines(), lines);
        QCOMPARE(ReadAll(Folder() + '/' + name), early);
    }

    // The log goes on in its columns, numbered on; nothing before is changed.
    const ProcessRun run = Cli({"log", "--interval", "0", "--count", "2", "--csv", copy});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QByteArray written = ReadAll(copy);
    QVERIFY(written.startsWith(early));
    const QList<QByteArray> added = written.mid(early.size()).split('\n');
    QCOMPARE(added.size(), 3);
    for (int k = 0; k < 2; ++k) {
        const QStringList fields = *ParseCsvRecord(QString::fromUtf8(added.at(k).chopped(1)));
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.at(2), QString::number(next + k));
    }
    const QList<FactRange> ranges = ReadFacts(copy);
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().first, next);
    QCOMPARE(ranges.first().last, next + 1);
}

void TestRecordingFiles::damagedFactsCostNoRow_data() {
    QTest::addColumn<QByteArray>("facts"); // the file beside the recording; empty: none
    QTest::addColumn<int>("kept");         // its ranges that parse
    QTest::addColumn<bool>("series");      // the rows' facts say so

    QTest::newRow("missing") << QByteArray() << 0 << false;
    QTest::newRow("sound") << QByteArray("[rows 1-3]\r\nport=Com1\r\ndelay s=2\r\n") << 1 << true;
    QTest::newRow("cut in its title")
        << QByteArray("[rows 1-3]\r\nport=Com1\r\ndelay s=2\r\n\r\n[rows 4") << 1 << true;
    QTest::newRow("cut before the delay") << QByteArray("[rows 1-]\r\nport=Co") << 1 << false;
    QTest::newRow("garbage") << QByteArray("\x00\xff\x01[rows\r\n=\r\n\x80=\x81\r\n", 18) << 0
                             << false;
    QTest::newRow("bounds the wrong way, then a sound range")
        << QByteArray("[rows 3-1]\r\ndelay s=9\r\n[rows 2-]\r\ndelay s=1\r\n") << 1 << false;
    QTest::newRow("far too large")
        << QByteArray("[rows 1-]\r\ndelay s=2\r\n") + QByteArray(17 << 20, '#') << 0 << false;
}

void TestRecordingFiles::damagedFactsCostNoRow() {
    QFETCH(QByteArray, facts);
    QFETCH(int, kept);
    QFETCH(bool, series);
    const QString path = m_folder.filePath(QStringLiteral("damaged.csv"));
    QByteArray rows = Header;
    for (int k = 1; k <= 3; ++k)
        rows += "2026-12-13T10:00:0" + QByteArray::number(k) + ".000+01:00," +
                QByteArray::number(k) + ".000," + QByteArray::number(k) + ",1.5,V,1.5 V,,\"1.5\t" +
                QByteArray::number(k) + "\"\r\n";
    QVERIFY(WriteFile(path, rows));
    if (!facts.isEmpty())
        QVERIFY(WriteFile(FactsPath(path), facts));

    // Every row is read; the first row's facts as the file gives them.
    const QList<RecordedReading> readings = PlotReadings(path);
    QCOMPARE(readings.size(), 3);
    QCOMPARE(readings.first().series, series);

    // A log goes on in it; the ranges that parsed are kept, and its own follows them.
    const ProcessRun run = Cli({"log", "--interval", "0", "--count", "1", "--csv", path});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY(ReadAll(path).startsWith(rows));
    const QList<FactRange> ranges = ReadFacts(path);
    QCOMPARE(ranges.size(), kept + 1);
    QCOMPARE(ranges.last().first, 4);
    QCOMPARE(ranges.last().last, 4);
}

void TestRecordingFiles::factsFileIsNoRecording() {
    F().TakeOneShots({"1.5 V"});
    const QString recording = OnlyRecording(QStringLiteral("one-shots-*.csv"));
    const QString facts = FactsPath(recording);
    const QByteArray before = ReadAll(facts);
    QVERIFY(before.startsWith("[rows 1-]\r\n"));
    // Not chosen as a recording, not followed as one, not logged into.
    QCOMPARE(QDir(Folder()).entryList({"*.csv"}, QDir::Files),
             QStringList(QFileInfo(recording).fileName()));
    RecordingFollower follower(facts);
    QVERIFY(!follower.Start());
    QCOMPARE(follower.ErrorString(),
             QStringLiteral("it holds the facts of a recording, not its readings"));
    const ProcessRun run = Cli({"log", "--count", "1", "--csv", facts});
    QCOMPARE(run.exitCode, 64);
    QVERIFY2(run.err.contains(facts + QStringLiteral(" holds the facts of a recording; log into "
                                                     "the recording itself")),
             qPrintable(run.err));
    QCOMPARE(ReadAll(facts), before);
    QCOMPARE(F().simulator.Commands().size(), 2); // the window's one-shot alone
}

void TestRecordingFiles::factsGoWithTheirRecording() {
    const QTemporaryDir folder;
    const auto make = [&folder](const QString &name, int daysOld) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(Header) == Header.size() &&
               file.flush() &&
               file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld),
                                QFileDevice::FileModificationTime);
    };
    QVERIFY(make("series-2026-12-01-100000.csv", 10));
    QVERIFY(make("series-2026-12-01-100000.csv.facts", 70));
    QVERIFY(make("series-2026-09-01-100000.csv", Recorder::KeptDays + 10));
    QVERIFY(make("series-2026-09-01-100000.csv.facts", 1));
    QVERIFY(make("one-shots-2026-12-02.csv.facts", 1)); // its recording removed by hand
    QVERIFY(make("notes.txt.facts", 100));              // no recording's: not the program's
    // What a run ended while writing facts left: a writer's temporary, and a name of the user's.
    QVERIFY(make("series-2026-12-01-100000.csv.facts.aBcDeF", 1));
    QVERIFY(make("series-2026-12-01-100000.csv.facts.backup", 1));
    ListReadings list;
    Recorder recorder(folder.path(), list, {});
    recorder.Purge(QDateTime::currentDateTime());
    // A recording's facts go with it, and stay while it does; none is left without one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             QStringList({"notes.txt.facts", "series-2026-12-01-100000.csv",
                          "series-2026-12-01-100000.csv.facts",
                          "series-2026-12-01-100000.csv.facts.backup"}));
}

QTEST_MAIN(TestRecordingFiles)
#include "tst_recordingfiles.moc"
