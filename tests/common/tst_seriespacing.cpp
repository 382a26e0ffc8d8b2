// The two pacings of a timed series: every slot at its nominal time; a slot whose time has passed
// is run at once by the window's series, skipped (and counted) by the command line's log.
#include "common/SeriesPacing.h"

#include <QtTest>

using namespace std::chrono_literals;
using Clock = SeriesPacing::Clock;

Q_DECLARE_METATYPE(LateSlots)

class SeriesPacingTest : public QObject {
    Q_OBJECT
private slots:
    void slotsKeepTheirNominalTimes() {
        const Clock::time_point start = Clock::now();
        const SeriesPacing pacing(start, 2s, LateSlots::Skip);
        QCOMPARE(pacing.Due(0), start);
        QCOMPARE(pacing.Due(5), start + 10s);
    }

    void lateSlots_data() {
        QTest::addColumn<LateSlots>("lateSlots");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("nowMs"); // after the start
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("skipped");

        QTest::newRow("in time") << LateSlots::Skip << 1000 << 3 << 2500 << 3 << 0;
        QTest::newRow("just due") << LateSlots::Skip << 1000 << 3 << 3000 << 3 << 0;
        QTest::newRow("held up past two slots") << LateSlots::Skip << 1000 << 3 << 5200 << 5 << 2;
        QTest::newRow("held up, the window runs it")
            << LateSlots::RunAtOnce << 1000 << 3 << 5200 << 3 << 0;
        QTest::newRow("no interval") << LateSlots::Skip << 0 << 3 << 5200 << 3 << 0;
    }

    void lateSlots() {
        QFETCH(LateSlots, lateSlots);
        QFETCH(int, intervalMs);
        QFETCH(int, slot);
        QFETCH(int, nowMs);
        QFETCH(int, taken);
        QFETCH(int, skipped);

        const Clock::time_point start = Clock::now();
        const SeriesPacing pacing(start, std::chrono::milliseconds(intervalMs), lateSlots);
        qint64 counted = 7; // added to, never reset
        QCOMPARE(pacing.SlotToTake(slot, start + std::chrono::milliseconds(nowMs), counted),
                 qint64(taken));
        QCOMPARE(counted, qint64(7 + skipped));
    }
};

QTEST_APPLESS_MAIN(SeriesPacingTest)
#include "tst_seriespacing.moc"
