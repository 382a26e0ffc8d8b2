// One writer per recording, readers allowed: the recorder holds the writer lock on each file it
// writes for as long as it keeps it open, and another writer's lock on a recording turns
// recording off with the holder named, whichever of its descriptors the holder closed.
#include "common/WriterLock.h"
#include "record/ListReadings.h"
#include "record/Recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

RecordedReading Reading(bool series) {
    return MakeRecordedReading(QStringLiteral("1.5 V"), QStringLiteral("1"), {}, series, 0,
                               QDateTime::currentDateTime());
}

QString OwnName() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                          : QString();
}

// A descriptor of path that may write it, as another writer's.
struct Writer {
    explicit Writer(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                    0666)) {}
    ~Writer() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

} // namespace

class TestRecordingLock : public QObject {
    Q_OBJECT
private slots:
    void anotherWriterTurnsRecordingOff();
    void recorderHoldsItsRecordings_data();
    void recorderHoldsItsRecordings();
};

void TestRecordingLock::anotherWriterTurnsRecordingOff() {
    QTemporaryDir folder;
    const RecordedReading reading = Reading(false);
    const QString name =
        QStringLiteral("one-shots-%1.csv").arg(reading.time.date().toString(Qt::ISODate));
    const QString path = folder.filePath(name);
    Writer holder(path);
    QVERIFY(holder.fd >= 0);
    QCOMPARE(TakeWriterLock(holder.fd, name), QString());
    // Another descriptor of the file closed: a BSD lock stays with the one that took it.
    ::close(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));

    ListReadings list;
    QStringList reports;
    Recorder recorder(folder.path(), list, [&](const QString &line) { reports << line; });
    recorder.Record(reading, {}, false);
    QCOMPARE(reports, QStringList{QStringLiteral("Recording is off: %1 is being written by %2 "
                                                 "(pid %3); a list not stored will not be "
                                                 "offered back")
                                      .arg(name, OwnName())
                                      .arg(::getpid())});
    QVERIFY(recorder.IsOff());
    QCOMPARE(QFileInfo(path).size(), 0); // not a byte of a second writer
}

void TestRecordingLock::recorderHoldsItsRecordings_data() {
    QTest::addColumn<bool>("series");
    QTest::newRow("a series") << true;
    QTest::newRow("one-shots") << false;
}

void TestRecordingLock::recorderHoldsItsRecordings() {
    QFETCH(bool, series);
    QTemporaryDir folder;
    ListReadings list;
    QStringList reports;
    auto recorder = std::make_unique<Recorder>(folder.path(), list,
                                               [&](const QString &line) { reports << line; });
    recorder->Record(Reading(series), {}, true);
    QCOMPARE(reports, QStringList());
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.csv")});
    QCOMPARE(files.size(), 1);
    const QString path = folder.filePath(files.first());

    // Readers are welcome; a writer is refused and told who writes.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(reader.readAll().startsWith("time,"));
    {
        Writer second(path);
        QCOMPARE(TakeWriterLock(second.fd, files.first()),
                 QStringLiteral("%1 is being written by %2 (pid %3)")
                     .arg(files.first(), OwnName())
                     .arg(::getpid()));
    }
    // Held on while the recording goes on, let go with it.
    recorder->Record(Reading(series), {}, false);
    {
        Writer second(path);
        QVERIFY(!TakeWriterLock(second.fd, files.first()).isEmpty());
    }
    recorder.reset();
    Writer after(path);
    QCOMPARE(TakeWriterLock(after.fd, files.first()), QString());
}

QTEST_GUILESS_MAIN(TestRecordingLock)
#include "tst_recordinglock.moc"
