// The one writer of recordings that the window's recorder and the command line's log share:
// where a recording found on the disk left off and how it is made whole before the next row
// (files cut anywhere, the header included), and a file removed or replaced under its name
// told apart from one still there, before a row would be lost in it.
#include "FileBytes.h"
#include "record/CsvText.h"
#include "record/RecordingRows.h"
#include "record/RecordingWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QByteArray Header = "time,seconds,line,value,unit,reading,mark,list\r\n";
const QByteArray First = "2026-12-13T10:00:00.000+01:00,0.000,1,1.5,V,1.5 V,,\"1.5\t0\"\r\n";
const QByteArray Second =
    "2026-12-13T10:00:01.000+01:00,1.000,2,0.0000015,\xc2\xb5V,1.5 \xc2\xb5V,,"
    "\"0,0000015\t1\"\r\n";
// Recordings made before: seven columns, the number (the log's) or the list's text (the
// window's, after its "#" lines) in `line`.
const QByteArray EarlyHeader = "time,seconds,line,value,unit,reading,mark\r\n";

RecordedReading Reading(const QString &line) {
    return MakeRecordedReading(QStringLiteral("2.5 V"), line, {}, true, 5,
                               QDateTime::currentDateTime());
}

} // namespace

class TestRecordingWriter : public QObject {
    Q_OBJECT
private slots:
    void resumesWhereTheFileLeftOff_data();
    void resumesWhereTheFileLeftOff();
    void foreignFileIsLeftAsItIs();
    void removedOrReplacedFileTakesNoRow_data();
    void removedOrReplacedFileTakesNoRow();
};

void TestRecordingWriter::resumesWhereTheFileLeftOff_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("completion"); // what goes in before the next row
    QTest::addColumn<qint64>("lastSequence");
    QTest::addColumn<int>("rows"); // whole rows kept
    QTest::addColumn<RecordingFormat>("format");
    const RecordingFormat current = RecordingFormat::Current;
    const RecordingFormat early = RecordingFormat::Early;

    QTest::newRow("new file") << QByteArray() << Header << qint64(0) << 0 << current;
    QTest::newRow("the header alone") << Header << QByteArray() << qint64(0) << 0 << current;
    QTest::newRow("the header without its LF")
        << Header.chopped(1) << QByteArray("\n") << qint64(0) << 0 << current;
    QTest::newRow("the header cut short")
        << Header.left(9) << Header.mid(9) << qint64(0) << 0 << current;
    QTest::newRow("whole rows") << Header + First + Second << QByteArray() << qint64(2) << 2
                                << current;
    QTest::newRow("a last row cut short")
        << Header + First + Second.left(40) << QByteArray("\r\n") << qint64(2) << 1 << current;
    // The cut falls between the two bytes of the micro sign.
    QTest::newRow("a last row cut inside a character")
        << Header + First + Second.left(Second.indexOf("\xc2\xb5") + 1) << QByteArray("\r\n")
        << qint64(2) << 1 << current;
    QTest::newRow("a whole last row without its LF")
        << Header + First + Second.chopped(1) << QByteArray("\n") << qint64(2) << 2 << current;
    QTest::newRow("a whole last row without its line end")
        << Header + First + Second.chopped(2) << QByteArray("\r\n") << qint64(2) << 2 << current;
    // The window's early rows: "#" lines after the header, the list's text in the line column.
    QTest::newRow("the window's early rows")
        << EarlyHeader + "# port: /dev/ttyS0\r\n" +
               "2026-12-13T10:00:00.000+01:00,0.000,\"1.5\t1\",1.5,V,1.5 V,\r\n" +
               "2026-12-13T10:00:01.000+01:00,1.000,\"2.5\t2\",2.5,V,2.5 V,\r\n" +
               "2026-12-13T10:00:02.000+01:00,2.000,\"3"
        << QByteArray("\r\n") << qint64(1) << 2 << early;
    QTest::newRow("the log's early rows")
        << EarlyHeader + "2026-12-13T10:00:00.000+01:00,0.000,7,1.5,V,1.5 V,\r\n" +
               "2026-12-13T10:00:01.000+01:00,1.000,8,2.5,V,2.5 V,+\r\n"
        << QByteArray() << qint64(8) << 2 << early;
    QTest::newRow("an early header alone without its LF")
        << EarlyHeader.chopped(1) << QByteArray("\n") << qint64(0) << 0 << early;
}

void TestRecordingWriter::resumesWhereTheFileLeftOff() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, completion);
    QFETCH(qint64, lastSequence);
    QFETCH(int, rows);
    QFETCH(RecordingFormat, format);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.csv"));
    if (!content.isEmpty())
        QVERIFY(WriteFile(path, content));

    RecordingWriter writer;
    QCOMPARE(writer.Open(path, QStringLiteral("recording.csv")), RecordingWriter::Opened::Open);
    QVERIFY(writer.Resumed().formatKnown);
    QCOMPARE(writer.Resumed().completion, completion);
    QCOMPARE(writer.Resumed().lastSequence, lastSequence);
    QCOMPARE(writer.Resumed().format, format);
    // Nothing is written before the writer's owner has looked.
    QCOMPARE(ReadAll(path), content);

    // The next row numbered on, in the file's own columns: the file stays one table.
    RecordingRows numbering(writer.Resumed());
    RecordedReading next = Reading(QStringLiteral("2,5\t5"));
    const QByteArray row = numbering.Row(next);
    QCOMPARE(next.sequence, lastSequence + 1);
    QVERIFY2(writer.Append(row), qPrintable(writer.ErrorString()));
    QVERIFY(writer.Finish());
    const QByteArray written = ReadAll(path);
    QCOMPARE(written, content + completion + row);
    const QByteArray header = CsvRecord(ReadingColumns(format));
    QVERIFY(written.startsWith(header));
    QCOMPARE(ParseCsvRecord(QString::fromUtf8(row.chopped(2)))->size(),
             ReadingColumns(format).size());
    // The rows kept and the new one, each read on its own line; the cut line is the only loss.
    const QList<RecordedReading> readings = ParseReadings(written, true);
    QCOMPARE(readings.size(), rows + 1);
    QCOMPARE(readings.last().sequence, lastSequence + 1);
    QCOMPARE(readings.last().listLine, format == RecordingFormat::Current
                                           ? QStringLiteral("2,5\t5")
                                           : QString::number(lastSequence + 1));

    // Opened again, it goes on from the row just written.
    writer.Close();
    QCOMPARE(writer.Open(path, QStringLiteral("recording.csv")), RecordingWriter::Opened::Open);
    QCOMPARE(writer.Resumed().completion, QByteArray());
    QCOMPARE(writer.Resumed().lastSequence, lastSequence + 1);
    QCOMPARE(writer.Resumed().format, format);
}

void TestRecordingWriter::foreignFileIsLeftAsItIs() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.csv"));
    const QByteArray notes = "name,amount\r\npens,4";
    QVERIFY(WriteFile(path, notes));
    {
        RecordingWriter writer;
        QCOMPARE(writer.Open(path, QStringLiteral("notes.csv")), RecordingWriter::Opened::Open);
        QVERIFY(!writer.Resumed().formatKnown);
    }
    QCOMPARE(ReadAll(path), notes);
}

void TestRecordingWriter::removedOrReplacedFileTakesNoRow_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<RecordingWriter::Presence>("presence");
    QTest::addColumn<QString>("reason");

    const QString removed = QStringLiteral("the file was removed");
    const QString replaced = QStringLiteral("the file was replaced by another of its name");
    QTest::newRow("left alone") << "none" << RecordingWriter::Presence::Here << QString();
    QTest::newRow("removed") << "remove" << RecordingWriter::Presence::Removed << removed;
    QTest::newRow("renamed away") << "rename" << RecordingWriter::Presence::Removed << removed;
    QTest::newRow("its folder moved away")
        << "move folder" << RecordingWriter::Presence::Removed << removed;
    // Another name still leads to it, but not the one it is written under.
    QTest::newRow("its name removed, another kept")
        << "link elsewhere" << RecordingWriter::Presence::Removed << removed;
    // As an editor saves, or "sed -i": another file renamed over it.
    QTest::newRow("another renamed over it")
        << "rename over" << RecordingWriter::Presence::Replaced << replaced;
    QTest::newRow("removed and made anew")
        << "make anew" << RecordingWriter::Presence::Replaced << replaced;
}

void TestRecordingWriter::removedOrReplacedFileTakesNoRow() {
    QFETCH(QString, change);
    QFETCH(RecordingWriter::Presence, presence);
    QFETCH(QString, reason);
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("recordings"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/recording.csv");
    RecordingWriter writer;
    QCOMPARE(writer.Open(path, QStringLiteral("recording.csv")), RecordingWriter::Opened::Open);
    QVERIFY(writer.Append(First));

    const QByteArray other = Header + Second;
    const QString elsewhere = top.filePath(QStringLiteral("elsewhere.csv"));
    if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("rename")) {
        QVERIFY(QFile::rename(path, folder + QStringLiteral("/renamed.csv")));
    } else if (change == QLatin1String("move folder")) {
        QVERIFY(QDir().rename(folder, folder + QStringLiteral("-moved")));
    } else if (change == QLatin1String("link elsewhere")) {
        QCOMPARE(
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(elsewhere).constData()),
            0);
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("rename over")) {
        QVERIFY(WriteFile(elsewhere, other));
        QCOMPARE(
            ::rename(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()),
            0);
    } else if (change == QLatin1String("make anew")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(WriteFile(path, other));
    }

    QCOMPARE(writer.Whereabouts(), presence);
    QCOMPARE(writer.Append(Second), presence == RecordingWriter::Presence::Here);
    QCOMPARE(writer.ErrorString(), reason);
    // A file now under the name is not written by a writer of another.
    if (presence == RecordingWriter::Presence::Replaced)
        QCOMPARE(ReadAll(path), other);
    if (presence == RecordingWriter::Presence::Here)
        QCOMPARE(ReadAll(path), Header + First + Second);
}

QTEST_GUILESS_MAIN(TestRecordingWriter)
#include "tst_recordingwriter.moc"
