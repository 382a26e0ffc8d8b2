// The journal of a log that publishes without a CSV file: which days still go to the broker,
// oldest first, and which are old and acknowledged enough to go, with what lies beside them.
#include "FileBytes.h"
#include "publish/Journal.h"
#include "publish/OutboxFile.h"
#include "publish/OutboxPosition.h"
#include "record/RunFacts.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Device = QStringLiteral("/dev/ttyUSB0");
const QString Broker = QStringLiteral("mqtt://localhost:1883");
const QDate Today(2026, 12, 14);

QByteArray Rows(int count) {
    QByteArray rows = "time,seconds,line,value,unit,reading,mark,list\r\n";
    for (int line = 1; line <= count; ++line)
        rows += QByteArray("2026-11-01T10:00:0") + QByteArray::number(line) + ".000+00:00,0.000," +
                QByteArray::number(line) + ",1.2386,V,1.2386 V,,\"1.2386\t0\"\r\n";
    return rows;
}

// The broker took every row of the journal.
bool AcknowledgeAll(const QString &path) {
    OutboxFile outbox(path, Broker);
    while (const std::optional<OutboxFile::Row> row = outbox.Next())
        outbox.Acknowledge(row->line, row->end);
    QString error;
    return outbox.SavePosition(error);
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void backlogAndTidying_data();
    void backlogAndTidying();
};

void TestJournal::backlogAndTidying_data() {
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<bool>("inBacklog");
    QTest::addColumn<bool>("kept");
    QTest::newRow("yesterday, not taken") << 1 << false << true << true;
    QTest::newRow("yesterday, taken") << 1 << true << false << true;
    QTest::newRow("29 days, taken") << 29 << true << false << true;
    QTest::newRow("30 days, taken: goes") << 30 << true << false << false;
    QTest::newRow("90 days, not taken: still goes out") << 90 << false << true << true;
    QTest::newRow("today: the log's own") << 0 << false << false << true;
}

void TestJournal::backlogAndTidying() {
    QFETCH(int, daysAgo);
    QFETCH(bool, acknowledged);
    QFETCH(bool, inBacklog);
    QFETCH(bool, kept);
    QTemporaryDir state;
    QVERIFY(state.isValid());
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    QVERIFY(QDir().mkpath(JournalFolder()));
    const QString path = JournalPath(Device, Today.addDays(-daysAgo));
    QVERIFY(path.startsWith(state.path() + QStringLiteral("/ampelio/")));
    QVERIFY(WriteFile(path, Rows(3)));
    QVERIFY(WriteFile(FactsPath(path), "[rows 1-3]\nport=Com1\n"));
    if (acknowledged)
        QVERIFY(AcknowledgeAll(path));
    QCOMPARE(FullyAcknowledged(path, Broker), acknowledged);

    const QStringList backlog = JournalBacklog(Device, Today, Broker);
    QCOMPARE(backlog, inBacklog ? QStringList{path} : QStringList{});
    QCOMPARE(QFile::exists(path), kept);
    // What lies beside a journal goes with it.
    QCOMPARE(QFile::exists(FactsPath(path)), kept);
    if (acknowledged)
        QCOMPARE(QFile::exists(PositionPath(path)), kept);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
