// The journal a log keeps for the broker when it has no CSV file of its own, across midnight,
// in-process: each row goes to the journal of the day its reading was taken, whenever it is
// written, numbered on in that journal; the broker gets the day before's journal whole, then
// the new day's, nothing lost. Readings from the simulated instrument on a pseudo-terminal, a
// real mosquitto broker and the tests' own subscriber.
#include "BrokerFixture.h"
#include "FileBytes.h"
#include "Kv5270Simulator.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompts.h"
#include "cli/Console.h"
#include "cli/DirectLink.h"
#include "cli/ExitCode.h"
#include "cli/LogOutput.h"
#include "cli/RunSummary.h"
#include "publish/Journal.h"
#include "record/CsvText.h"
#include "record/RecordedReading.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Prefix = QStringLiteral("bench/day");
const QString ReadingTopic = Prefix + QStringLiteral("/reading");

QList<RecordedReading> Rows(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseReadings(file.readAll(), true);
}

} // namespace

class TestJournalDay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsGoToTheJournalOfTheirDay_data();
    void rowsGoToTheJournalOfTheirDay();
};

void TestJournalDay::initTestCase() {
    if (!BrokerFixture::Available())
        QSKIP("the mosquitto broker and its clients are not installed (Debian: mosquitto, "
              "mosquitto-clients)");
}

void TestJournalDay::rowsGoToTheJournalOfTheirDay_data() {
    // The rows the new day's journal already holds, from an earlier run.
    QTest::addColumn<int>("heldBefore");
    // The clock set back over midnight before the last reading: its row stays in the new day's
    // journal, never going back to one already left.
    QTest::addColumn<bool>("clockSetBack");
    QTest::newRow("new day's journal new") << 0 << false;
    QTest::newRow("new day's journal resumed") << 2 << false;
    QTest::newRow("clock set back after midnight") << 0 << true;
}

void TestJournalDay::rowsGoToTheJournalOfTheirDay() {
    QFETCH(int, heldBefore);
    QFETCH(bool, clockSetBack);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BrokerFixture broker;
    QVERIFY2(broker.Start(folder.path(), {}), qPrintable(broker.ErrorString()));
    BrokerSubscriber subscriber;
    QVERIFY(subscriber.Start(broker.SubscriberPort(), Prefix));
    Kv5270Simulator simulator;
    simulator.SetPacing(false);
    QVERIFY2(simulator.Start(), qPrintable(simulator.ErrorString()));
    qputenv("AMPELIO_COM1", simulator.TerminalPath().toLocal8Bit());
    qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toLocal8Bit());

    // The readings' times cross the midnight after today: the log began today.
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    const QString device = simulator.TerminalPath();
    const QString todays = JournalPath(device, today);
    const QString tomorrows = JournalPath(device, tomorrow);
    if (heldBefore > 0) {
        QVERIFY(QDir().mkpath(JournalFolder()));
        QByteArray held = "time,seconds,line,value,unit,reading,mark,list\r\n";
        for (int line = 1; line <= heldBefore; ++line)
            held += tomorrow.toString(Qt::ISODate).toUtf8() + "T00:00:00.000+00:00,0.000," +
                    QByteArray::number(line) + ",1.2386,V,1.2386 V,,\"1.2386\t0\"\r\n";
        QVERIFY(WriteFile(tomorrows, held));
    }
    const QList<QDateTime> times = {QDateTime(today, QTime(23, 59, 58, 500)),
                                    QDateTime(today, QTime(23, 59, 59, 900)),
                                    QDateTime(tomorrow, QTime(0, 0, 0, 100)),
                                    clockSetBack ? QDateTime(today, QTime(23, 59, 59, 950))
                                                 : QDateTime(tomorrow, QTime(0, 0, 1, 0))};

    const ParsedCommandLine parsed = ParseCommandLine(
        {QStringLiteral("ampelio-cli"), QStringLiteral("log"), QStringLiteral("--mqtt"),
         QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.LoggerPort()).arg(Prefix)});
    QVERIFY2(parsed.options, qPrintable(parsed.usageError));
    Console console;
    CliPrompts prompts(console);
    DirectLink direct(console, prompts, parsed.options->port);
    QCOMPARE(direct.Device(), device);
    RunSummary summary;
    {
        LogOutput output(*parsed.options, console, direct);
        int code = ExitDone;
        QVERIFY(output.Open(code));
        QCOMPARE(direct.Open(), ExitDone);
        for (const QDateTime &time : times) {
            QString reading;
            QCOMPARE(direct.Measure(reading), ExitDone);
            RecordedReading row = MakeRecordedReading(reading, {}, {}, true, 0, time);
            output.Mark(row, std::nullopt, 0);
            QVERIFY(output.Write(row, code));
        }
        QCOMPARE(output.Finish(ExitDone, summary), ExitDone);
    }

    // Two journals, each numbering its own rows.
    const QList<RecordedReading> before = Rows(todays);
    const QList<RecordedReading> after = Rows(tomorrows);
    QCOMPARE(before.size(), 2);
    QCOMPARE(after.size(), heldBefore + 2);
    for (int k = 0; k < before.size(); ++k) {
        QCOMPARE(before.at(k).sequence, k + 1);
        QCOMPARE(before.at(k).time, times.at(k));
    }
    for (int k = 0; k < after.size(); ++k)
        QCOMPARE(after.at(k).sequence, k + 1);
    QCOMPARE(after.at(heldBefore).time, times.at(2));

    // The broker has every row: the day before's journal whole, then the new day's, each its
    // own run.
    const qsizetype total = before.size() + after.size();
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.Readings(ReadingTopic).size(), total, 60000);
    const QList<QJsonObject> received = subscriber.Readings(ReadingTopic);
    const QList<RecordedReading> rows = before + after;
    const QString firstRun = received.constFirst().value(QStringLiteral("run")).toString();
    const QString secondRun = received.constLast().value(QStringLiteral("run")).toString();
    QVERIFY(firstRun != secondRun);
    for (int k = 0; k < total; ++k) {
        const QJsonObject &message = received.at(k);
        QCOMPARE(message.value(QStringLiteral("run")).toString(),
                 k < before.size() ? firstRun : secondRun);
        QCOMPARE(message.value(QStringLiteral("seq")).toInteger(), rows.at(k).sequence);
        QCOMPARE(message.value(QStringLiteral("reading")).toString(), rows.at(k).reading);
    }
}

QTEST_GUILESS_MAIN(TestJournalDay)
#include "tst_journalday.moc"
