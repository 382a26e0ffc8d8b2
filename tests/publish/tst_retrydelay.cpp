// The waits between attempts to reach the broker: doubling from 1 s after each failure, held at a
// minute, and back to 1 s once the broker took a connection. The rule alone, no time passes.
#include "publish/RetryDelay.h"

#include <QtTest>

class TestRetryDelay : public QObject {
    Q_OBJECT
private slots:
    void waitsAfterEachFailure_data();
    void waitsAfterEachFailure();
};

void TestRetryDelay::waitsAfterEachFailure_data() {
    // What happens, in order: F a failure, S a connection the broker took; and the wait after
    // each failure, in seconds.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<int>>("waits");
    QTest::newRow("failures double") << "FFFF" << QList<int>{1, 2, 4, 8};
    QTest::newRow("held at a minute")
        << "FFFFFFFFFF" << QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 60, 60};
    QTest::newRow("a success starts again") << "FFFSFF" << QList<int>{1, 2, 4, 1, 2};
    QTest::newRow("a success after the cap starts again")
        << "FFFFFFFFSFSSF" << QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 1, 1};
}

void TestRetryDelay::waitsAfterEachFailure() {
    QFETCH(QString, events);
    QFETCH(QList<int>, waits);
    RetryDelay delay;
    QList<int> seen;
    for (const QChar event : events) {
        if (event == QLatin1Char('S'))
            delay.Succeeded();
        else
            seen << int(delay.Failed().count());
    }
    QCOMPARE(seen, waits);
}

QTEST_GUILESS_MAIN(TestRetryDelay)
#include "tst_retrydelay.moc"
