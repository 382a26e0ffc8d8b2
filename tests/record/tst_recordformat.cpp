// The recorder's pieces without the program: CSV quoting both ways, the running statistics
// and the bounded curve envelope.
#include "record/CsvText.h"
#include "record/CurveEnvelope.h"
#include "record/ReadingStatistics.h"

#include <QtTest>

#include <cmath>

class TestRecordFormat : public QObject {
    Q_OBJECT
private slots:
    void csvRecord_data();
    void csvRecord();
    void brokenRecordRefused_data();
    void brokenRecordRefused();
    void statisticsMatchTheDefinitions();
    void envelopeStaysBoundedAndKeepsPeaks();
};

// Each row pairs fields with the exact bytes of their record. A field with a comma, quote, TAB or
// edge blank is quoted, and inner quotes are doubled. An empty field stays bare, text is written
// as UTF-8, and the record ends in CRLF.
void TestRecordFormat::csvRecord_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("plain") << QStringList{"a", "1.5", ""} << QByteArray("a,1.5,\r\n");
    QTest::newRow("comma and quote")
        << QStringList{"1,5", "say \"hi\""} << QByteArray("\"1,5\",\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("TAB and edge blanks")
        << QStringList{"1\t2", " O.L", "x "} << QByteArray("\"1\t2\",\" O.L\",\"x \"\r\n");
    QTest::newRow("UTF-8") << QStringList{"23.5 \u00b0C"}
                           << QByteArray("23.5 \xc2\xb0"
                                         "C\r\n");
}

void TestRecordFormat::csvRecord() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, record);
    QCOMPARE(CsvRecord(fields), record);
    // chopped(2) drops the CRLF so the line parses back to the same fields, including the empty
    // last field of "plain".
    QCOMPARE(ParseCsvRecord(QString::fromUtf8(record.chopped(2))), fields);
}

// Each line breaks the quoting rules, so ParseCsvRecord must give no value rather than a partial
// list.
void TestRecordFormat::brokenRecordRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unclosed quote") << "\"abc,1";
    QTest::newRow("text after closing quote") << "\"abc\"x,1";
    QTest::newRow("quote inside a bare field") << "ab\"c,1";
}

void TestRecordFormat::brokenRecordRefused() {
    QFETCH(QString, line);
    QVERIFY(!ParseCsvRecord(line));
}

void TestRecordFormat::statisticsMatchTheDefinitions() {
    // Values above 2 (2.5 and both near 1e6) get the " +" mark, so AboveMaximum is expected to be
    // 3. The large pair sits far from the rest to stress the mean and deviation.
    const QList<double> values = {1.0, 2.5, -3.0, 1.5, 1e6 + 0.1, 1e6 + 0.2};
    ReadingStatistics statistics;
    RecordedReading reading;
    for (const double value : values) {
        reading.value = value;
        reading.mark = value > 2 ? QStringLiteral(" +") : QString();
        statistics.Add(reading);
    }
    // A reading without a value adds to Overloads only, which leaves Count at the six values.
    reading.value.reset();
    reading.mark.clear();
    statistics.Add(reading);

    double sum = 0;
    for (const double value : values)
        sum += value;
    const double mean = sum / values.size();
    double squares = 0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    QCOMPARE(statistics.Count(), 6);
    QCOMPARE(statistics.Overloads(), 1);
    QCOMPARE(statistics.Minimum(), -3.0);
    QCOMPARE(statistics.Maximum(), 1e6 + 0.2);
    QCOMPARE(statistics.Mean(), mean);
    // Sample deviation: the squares are divided by n - 1, here 5.
    QCOMPARE(statistics.StandardDeviation(), std::sqrt(squares / (values.size() - 1)));
    QCOMPARE(statistics.AboveMaximum(), 3);
    QCOMPARE(statistics.BelowMinimum(), 0);
}

void TestRecordFormat::envelopeStaysBoundedAndKeepsPeaks() {
    // Points() may hold at most twice the 64 given here, while PointCount still counts every point
    // added.
    CurveEnvelope envelope(64);
    for (int i = 0; i < 32767; ++i)
        envelope.Add(QPointF(i, i == 20000 ? 100.0 : i == 30000 ? -100.0 : std::sin(i / 50.0)));
    const QList<QPointF> points = envelope.Points();
    QVERIFY(points.size() <= 128);
    QCOMPARE(envelope.PointCount(), 32767);
    QVERIFY(points.contains(QPointF(20000, 100.0)));
    QVERIFY(points.contains(QPointF(30000, -100.0)));
    // The kept points stay in strictly increasing x order.
    for (qsizetype i = 1; i < points.size(); ++i)
        QVERIFY(points.at(i).x() > points.at(i - 1).x());
}

QTEST_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
