// The measurement list's title, shared by the series, the one-shot, the list given back at a start
// and the first window: a reading without a unit still gets its parentheses, and the series mark
// is told by them.
#include "acquisition/ListTitle.h"

#include <QtTest>

class ListTitleTest : public QObject {
    Q_OBJECT
private slots:
    void titles_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("title");

        QTest::newRow("one-shot") << "V" << false << "MEASUREMENTS (V)";
        QTest::newRow("series") << "mOhm" << true << "MEASUREMENTS (mOhm, s)";
        // A reply that is no reading has no unit: the title keeps its form.
        QTest::newRow("series, no unit") << "" << true << "MEASUREMENTS (, s)";
        QTest::newRow("one-shot, no unit") << "" << false << "MEASUREMENTS ()";
    }

    void titles() {
        QFETCH(QString, unit);
        QFETCH(bool, series);
        QFETCH(QString, title);

        QCOMPARE(MeasurementListTitle(unit, series), title);
        QCOMPARE(IsSeriesListTitle(title), series);
    }

    void emptyList() {
        QCOMPARE(EmptyListTitle(), QStringLiteral("MEASUREMENTS"));
        QVERIFY(!IsSeriesListTitle(EmptyListTitle()));
    }
};

QTEST_APPLESS_MAIN(ListTitleTest)
#include "tst_listtitle.moc"
