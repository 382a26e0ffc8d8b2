// The plot's arithmetic without a window: time and value ticks, SI texts, the reading under the
// pointer, the keyboard's cursor and the plot's name, the statistics of the readings in view,
// the view's zoom and pan, the curve in view, a recording read as it grows and where a plot
// window opens.
#include "PeakMemory.h"
#include "record/CsvText.h"
#include "record/KeptReadings.h"
#include "record/KeptTimes.h"
#include "record/PlotCursor.h"
#include "record/PlotName.h"
#include "record/PlotPlacement.h"
#include "record/PlotView.h"
#include "record/Readout.h"
#include "record/RecordingReader.h"
#include "record/SiText.h"
#include "record/TimeTicks.h"
#include "record/ValueTicks.h"
#include "record/ViewCurve.h"
#include "record/ViewStatistics.h"

#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>

// Checks the plot's arithmetic with Qt Test. Each slot ending in _data fills a table of named
// rows, and the slot of the same name reads a row with QFETCH and runs once for each row. Most
// tests build their readings with SeriesOf, which sends them through PlotData and takes its first
// unit. Times are milliseconds since the epoch as doubles, and values are plain numbers. init sets
// a US English default locale, so number, date and time texts compare as written here, and siText
// changes it per row. PlotRange is registered here so that it can be a column of those tables.
Q_DECLARE_METATYPE(PlotRange)

namespace {

// Parses an ISO date and time with milliseconds but no offset, so it is read as local time, and
// returns milliseconds since the epoch. For example, two times ten minutes apart differ by 600000.
double At(const QString &time) {
    return double(QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch());
}

// Equal but for the last bits of a double.
bool Near(const PlotRange &range, const PlotRange &expected) {
    // The tolerance scales with the larger bound of the expected range. For {-1200, 66000} it
    // allows 6.6e-5. For an expected {0, 0} it is zero, so only an exact match passes.
    const double tolerance = 1e-9 * std::max(std::abs(expected.low), std::abs(expected.high));
    return std::abs(range.low - expected.low) <= tolerance &&
           std::abs(range.high - expected.high) <= tolerance;
}

// Keeps only the tick texts, in tick order, so a failing QCOMPARE shows which label differs.
QStringList Labels(const QList<AxisTick> &ticks) {
    QStringList labels;
    for (const AxisTick &tick : ticks)
        labels << tick.label;
    return labels;
}

// Every reading gets the unit V and a list line "x\t" followed by its number counted from 1.
// Character i of marks is its mark, and a space or a missing character means no mark.
UnitSeries SeriesOf(const QList<double> &times, const QList<double> &values,
                    const QString &marks = QString()) {
    PlotData data;
    for (qsizetype i = 0; i < times.size(); ++i) {
        RecordedReading reading;
        // The cast to qint64 drops any fraction of a millisecond, so callers pass whole
        // milliseconds.
        reading.time = QDateTime::fromMSecsSinceEpoch(qint64(times.at(i)));
        reading.value = values.at(i);
        reading.unit = QStringLiteral("V");
        const QChar mark = i < marks.size() ? marks.at(i) : QLatin1Char(' ');
        // A mark is stored as a space followed by the mark character, and an unmarked reading gets
        // an empty QString.
        reading.mark = mark == QLatin1Char(' ') ? QString() : QStringLiteral(" ") + mark;
        reading.listLine = QStringLiteral("x\t%1").arg(i + 1);
        data.Append(reading);
    }
    // QList::value returns a default UnitSeries when PlotData made no series at all.
    return data.Units().value(0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls init before each test.
class TestPlotMaths : public QObject {
    Q_OBJECT
private slots:
    // ReadoutText and PlotName below expect US dates such as 3/14/25. The locale siText leaves
    // behind must not reach later tests.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void timeTicks_data();
    void timeTicks();
    void valueTicks_data();
    void valueTicks();
    void siText_data();
    void siText();
    void nearestReading_data();
    void nearestReading();
    void readout();
    void cursorSteps_data();
    void cursorSteps();
    void cursorKeepsItsReading();
    void plotName_data();
    void plotName();
    void plotDataOfReplies();
    void statisticsInView_data();
    void statisticsInView();
    void keptReadings_data();
    void keptReadings();
    void keptTimes_data();
    void keptTimes();
    void plotDataInBoundedMemory();
    void zoomAndPan();
    void revealed_data();
    void revealed();
    void curveInView_data();
    void curveInView();
    void recordingReadAsItGrows();
    void recordingLinePastItsBound_data();
    void recordingLinePastItsBound();
    void placement_data();
    void placement();
};

// Each row gives a time range, the most ticks allowed, the step TimeTickStep must choose, and the
// labels TimeTicks must produce for it.
void TestPlotMaths::timeTicks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("2 s: half seconds")
        << "2025-03-14T10:00:00.000"
        << "2025-03-14T10:00:02.000" << 6 << qint64(500)
        << QStringList{"10:00:00.0", "10:00:00.5", "10:00:01.0", "10:00:01.5", "10:00:02.0"};
    // A 60 s span with at most 8 ticks gets 10 s steps. The ticks sit on whole multiples of 10 s
    // on the clock, so the first one is 05:24:50 rather than 05:24:43.7, and six of them fit.
    QTest::newRow("uneven minute: 10 s on the clock")
        << "2025-03-14T05:24:43.700"
        << "2025-03-14T05:25:43.700" << 8 << qint64(10000)
        << QStringList{"05:24:50", "05:25:00", "05:25:10", "05:25:20", "05:25:30", "05:25:40"};
    QTest::newRow("90 s: 15 s") << "2025-03-14T10:00:00.000"
                                << "2025-03-14T10:01:30.000" << 7 << qint64(15000)
                                << QStringList{"10:00:00", "10:00:15", "10:00:30", "10:00:45",
                                               "10:01:00", "10:01:15", "10:01:30"};
    QTest::newRow("half an hour: 5 min")
        << "2025-03-14T10:00:00.000"
        << "2025-03-14T10:30:00.000" << 7 << qint64(300000)
        << QStringList{"10:00", "10:05", "10:10", "10:15", "10:20", "10:25", "10:30"};
    // The tick at midnight shows the date ("15 Mar") in place of 00:00, and the 6 h steps are
    // counted from midnight, not from the 01:00 start.
    QTest::newRow("a day: 6 h from midnight") << "2025-03-14T01:00:00.000"
                                              << "2025-03-15T01:00:00.000" << 5 << qint64(21600000)
                                              << QStringList{"06:00", "12:00", "18:00", "15 Mar"};
    // A 5 min step across midnight labels only the 00:00 tick with a date. The ticks on either
    // side keep their times.
    QTest::newRow("across midnight: the date at 00:00")
        << "2025-03-14T23:50:00.000"
        << "2025-03-15T00:10:00.000" << 5 << qint64(300000)
        << QStringList{"23:50", "23:55", "15 Mar", "00:05", "00:10"};
    QTest::newRow("days") << "2025-03-13T12:00:00.000"
                          << "2025-03-17T12:00:00.000" << 5 << qint64(86400000)
                          << QStringList{"14 Mar", "15 Mar", "16 Mar", "17 Mar"};
}

void TestPlotMaths::timeTicks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, maxTicks);
    QFETCH(qint64, step);
    QFETCH(QStringList, labels);
    // The step is checked on its own first. If it is wrong, the failure names the step rather than
    // a list of labels.
    const PlotRange range{At(from), At(to)};
    QCOMPARE(TimeTickStep(range.Span(), maxTicks), step);
    const QList<AxisTick> ticks = TimeTicks(range, maxTicks);
    QCOMPARE(Labels(ticks), labels);
    // Ticks snapped to the clock must still lie inside the range, so no label is drawn past either
    // end of the axis.
    for (const AxisTick &tick : ticks)
        QVERIFY(range.Contains(tick.position));
}

// Each row gives a value range, its unit, the labels expected with at most 6 ticks, and the
// prefixed unit the axis must show.
void TestPlotMaths::valueTicks_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("axisUnit");
    QTest::newRow("volts, 0.5 mV steps")
        << 1.2352 << 1.2370 << "V" << QStringList{"1.2355", "1.2360", "1.2365", "1.2370"} << "V";
    // A range of ±5 mV is labelled in mV with 2 mV steps. The middle tick must read exactly "0"
    // and not a tiny rounding remainder.
    QTest::newRow("around zero: millivolts, an exact 0")
        << -0.005 << 0.005 << "V" << QStringList{"-4", "-2", "0", "2", "4"} << "mV";
    // The input is already in mA, so 0.0001 mA is 100 nA. The prefix is chosen from the value in
    // the base unit, not from the prefix given.
    QTest::newRow("microamperes from mA")
        << 0.0 << 0.0001 << "mA" << QStringList{"0", "20", "40", "60", "80", "100"} << "nA";
    QTest::newRow("kilohms") << 1000.0 << 5000.0 << "Ohm" << QStringList{"1", "2", "3", "4", "5"}
                             << "kOhm";
    // Neither dB nor °C takes an SI prefix. The degrees row keeps 0.001 °C steps as plain decimals
    // instead of m°C.
    QTest::newRow("decibels: no prefix")
        << -20.0 << 20.0 << "dB" << QStringList{"-20", "-10", "0", "10", "20"} << "dB";
    QTest::newRow("degrees: no prefix")
        << 0.001 << 0.005 << "\u00b0C" << QStringList{"0.001", "0.002", "0.003", "0.004", "0.005"}
        << "\u00b0C";
}

void TestPlotMaths::valueTicks() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, unit);
    QFETCH(QStringList, labels);
    QFETCH(QString, axisUnit);
    // The tick limit is fixed at 6 for every row.
    const ValueAxisTicks axis = ValueTicks({low, high}, 6, unit);
    QCOMPARE(Labels(axis.ticks), labels);
    QCOMPARE(axis.unit, axisUnit);
}

void TestPlotMaths::siText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Three significant digits of 0.000681277 V give 681 µV.
    QTest::newRow("deviation") << 0.000681277 << "V" << 3 << english << "681 \u00b5V";
    QTest::newRow("reading in mV") << 0.01234 << "V" << 0 << english << "12.34 mV";
    QTest::newRow("current kept in mA") << 0.0125 << "mA" << 0 << english << "12.5 \u00b5A";
    QTest::newRow("kilohms") << 1005.0 << "Ohm" << 0 << english << "1.005 kOhm";
    QTest::newRow("megohms") << 8200000.0 << "Ohm" << 0 << english << "8.2 MOhm";
    // With three digits, 0.9999996 V would be 999.9996 mV, which rounds to 1000 mV. The expected
    // text is "1 V", so the prefix is chosen after rounding.
    QTest::newRow("rounding up to the next prefix") << 0.9999996 << "V" << 3 << english << "1 V";
    QTest::newRow("negative") << -3.0 << "V" << 0 << english << "-3 V";
    QTest::newRow("zero") << 0.0 << "V" << 6 << english << "0 V";
    QTest::newRow("mean, six digits") << 1.2361833333 << "V" << 6 << english << "1.23618 V";
    QTest::newRow("degrees unprefixed") << 0.0235 << "\u00b0C" << 0 << english << "0.0235 \u00b0C";
    QTest::newRow("decibels unprefixed") << -12.5 << "dB" << 0 << english << "-12.5 dB";
    // Below the smallest prefix the value stays in pV, so 5e-15 V reads 0.005 pV.
    QTest::newRow("below pico") << 5e-15 << "V" << 0 << english << "0.005 pV";
    QTest::newRow("comma locale") << 0.0125 << "V" << 0 << QLocale(QLocale::French, QLocale::France)
                                  << "12,5 mV";
}

void TestPlotMaths::siText() {
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(int, digits);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // The default locale decides the decimal sign, as the French row's "12,5 mV" shows.
    QLocale::setDefault(locale);
    // 0 digits: a reading, with its own digits.
    QCOMPARE(digits == 0 ? SiReadingText(value, unit) : SiText(value, unit, digits), text);
}

void TestPlotMaths::nearestReading_data() {
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("shownFrom");
    QTest::addColumn<double>("shownBelow");
    QTest::addColumn<qsizetype>("nearest");
    // Values 1, 2, 3 at these times.
    const QList<double> times = {0, 1000, 2000};
    // A pointer at 1400 is 400 ms from the second reading and 1400 ms from the first, so index 1
    // wins.
    QTest::newRow("nearer the second") << times << 1400.0 << -500.0 << 9.0 << qsizetype(1);
    QTest::newRow("halfway: the earlier") << times << 500.0 << -500.0 << 9.0 << qsizetype(0);
    // The view 1500 to 4500 holds only the reading at 2000, so it is chosen even though the
    // pointer at 0 lies on the first reading.
    QTest::newRow("only those in the time shown") << times << 0.0 << 1500.0 << 9.0 << qsizetype(2);
    // With values shown only up to 2.5, the reading of value 3 at 2000 is out of view, so the
    // pointer at 1900 goes to the reading at 1000.
    QTest::newRow("only those in the values shown")
        << times << 1900.0 << -500.0 << 2.5 << qsizetype(1);
    // A view of 2500 to 5500 holds no reading, and the result is -1.
    QTest::newRow("none in view") << times << 0.0 << 2500.0 << 9.0 << qsizetype(-1);
    // The times are not sorted, so the result is an index into the list as given: 1000 is at index
    // 2.
    QTest::newRow("out of order") << QList<double>{2000, 0, 1000} << 900.0 << -500.0 << 9.0
                                  << qsizetype(2);
}

void TestPlotMaths::nearestReading() {
    QFETCH(QList<double>, times);
    QFETCH(double, pointer);
    QFETCH(double, shownFrom);
    QFETCH(double, shownBelow);
    QFETCH(qsizetype, nearest);
    const UnitSeries series = SeriesOf(times, {1, 2, 3});
    // The pointer is a time only. The two ranges limit which readings count, and the result
    // indexes Readings().
    QCOMPARE(NearestReading(series.readings.Readings(), pointer, {shownFrom, shownFrom + 3000},
                            {0, shownBelow}),
             nearest);
}

void TestPlotMaths::readout() {
    // The reading has the time, a value of 12.34 mV, number 4, mark '+', and is not from a series.
    PlotReading reading{At("2025-03-14T14:03:07.125"), 0.01234, 4, '+', false};
    QCOMPARE(ReadoutText(reading, "V", false),
             QStringLiteral("14:03:07.125   12.34 mV   No. 4   Mark +"));
    // For a series reading, its place is shown in seconds ("At 20 s") instead of a number. A mark
    // of 0 adds no mark text.
    reading.series = true;
    reading.place = 20;
    reading.mark = 0;
    // Passing true here adds the date before the time.
    QCOMPARE(ReadoutText(reading, "V", true),
             QStringLiteral("3/14/25 14:03:07.125   12.34 mV   At 20 s"));
}

// Steps are stored as ints because CursorStep is not a registered test type, and they are cast
// back when the test runs.
void TestPlotMaths::cursorSteps_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<PlotRange>("shown");
    QTest::addColumn<QList<qsizetype>>("indexes");
    using S = CursorStep;
    // Ten readings, a second apart, from 0.
    const PlotRange all{0, 9000};
    // From no position, the first step lands on the reading nearest the middle of the view, 4500
    // ms. The readings at 4000 and 5000 are equally near, the earlier one is taken, and Next then
    // moves to 5.
    QTest::newRow("placed nearest the middle")
        << QList<int>{int(S::Next), int(S::Next)} << all << QList<qsizetype>{4, 5};
    // No reading lies within 20 to 29 s, so the first step lands on the latest reading, index 9,
    // whichever step it is.
    QTest::newRow("placed on the latest when none is in view")
        << QList<int>{int(S::Previous)} << PlotRange{20000, 29000} << QList<qsizetype>{9};
    QTest::newRow("first and last, held at the ends")
        << QList<int>{int(S::First), int(S::Previous), int(S::Next), int(S::Last), int(S::Next)}
        << all << QList<qsizetype>{0, 0, 1, 9, 9};
    // The view spans 3000 ms and the readings are 1000 ms apart, so ScreenOn and ScreenBack move
    // three readings at a time: 0, 3, 6 and back to 3.
    QTest::newRow("a screenful at a time")
        << QList<int>{int(S::First), int(S::ScreenOn), int(S::ScreenOn), int(S::ScreenBack)}
        << PlotRange{2000, 5000} << QList<qsizetype>{0, 3, 6, 3};
    // From the last reading ScreenOn stays at 9. ScreenBack stops at index 0 instead of going
    // below it.
    QTest::newRow("a screenful stops at the ends")
        << QList<int>{int(S::Last),       int(S::ScreenOn),   int(S::ScreenBack),
                      int(S::ScreenBack), int(S::ScreenBack), int(S::ScreenBack)}
        << PlotRange{0, 3000} << QList<qsizetype>{9, 9, 6, 3, 0, 0};
}

void TestPlotMaths::cursorSteps() {
    QFETCH(QList<int>, steps);
    QFETCH(PlotRange, shown);
    QFETCH(QList<qsizetype>, indexes);
    const UnitSeries series = SeriesOf({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000},
                                       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PlotCursor cursor;
    QList<qsizetype> walked;
    // Move returns the new index, which is collected to compare the whole walk. The value range
    // {0, 20} holds every reading.
    for (const int step : steps)
        walked << cursor.Move(CursorStep(step), series.readings.Readings(), shown, {0, 20});
    QCOMPARE(walked, indexes);
    QCOMPARE(cursor.Index(), indexes.last());
    // No reading, no cursor.
    PlotCursor none;
    // With no readings, Move returns -1.
    QCOMPARE(none.Move(CursorStep::Next, {}, shown, {0, 20}), qsizetype(-1));
}

void TestPlotMaths::cursorKeepsItsReading() {
    // Kept four at a time before they are thinned; values 0, 1, 2, 0, 1...
    KeptReadings kept(4);
    // Each reading is 1000 ms after the one before, with value i % 3 and number i + 1.
    const auto add = [&kept](int i) { kept.Add({1000.0 * i, double(i % 3), i + 1}); };
    for (int i = 0; i < 4; ++i)
        add(i);
    PlotCursor cursor;
    // Last lands on index 3, the reading at 3000.
    cursor.Move(CursorStep::Last, kept.Readings(), {0, 3000}, {0, 3});
    QCOMPARE(cursor.Index(), qsizetype(3));
    // Readings come after it, and pairs are still kept whole: it stays on its reading.
    add(4);
    cursor.Follow(kept.Readings());
    QCOMPARE(cursor.Index(), qsizetype(3));
    QCOMPARE(kept.Readings().at(3).time, 3000.0);
    // Its reading thinned away: the one nearest in time.
    for (int i = 5; i < 9; ++i)
        add(i);
    // After the readings up to 8000 are added, the reading at 3000 is gone. Follow moves the
    // cursor to the kept reading nearest in time, the one at 2000.
    cursor.Follow(kept.Readings());
    QCOMPARE(kept.Readings().at(cursor.Index()).time, 2000.0);
    // Following an empty list leaves no cursor, and Index() is -1.
    cursor.Follow({});
    QCOMPARE(cursor.Index(), qsizetype(-1));
}

void TestPlotMaths::plotName_data() {
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("name");
    // With a count of zero the times are not used, and the name says there are no readings.
    QTest::newRow("none") << qsizetype(0) << "2025-03-14T10:00:00.000"
                          << "2025-03-14T10:00:00.000"
                          << "Plot of the measurements, no readings";
    // The name shows times to the second only, so 10:00:04.500 reads 10:00:04.
    QTest::newRow("one") << qsizetype(1) << "2025-03-14T10:00:04.500"
                         << "2025-03-14T10:00:04.500"
                         << "Plot of the measurements, 1 reading, at 10:00:04";
    QTest::newRow("several") << qsizetype(12) << "2025-03-14T09:59:58.000"
                             << "2025-03-14T10:05:30.250"
                             << "Plot of the measurements, 12 readings, from 09:59:58 to 10:05:30";
    // When the range crosses midnight both ends get a short date. The same-day row shows times
    // alone.
    QTest::newRow("across midnight")
        << qsizetype(5) << "2025-03-14T23:59:50.000"
        << "2025-03-15T00:00:10.000"
        << "Plot of the measurements, 5 readings, from 3/14/25 23:59:50 to 3/15/25 00:00:10";
}

void TestPlotMaths::plotName() {
    QFETCH(qsizetype, count);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, name);
    QCOMPARE(PlotName(count, {At(from), At(to)}), name);
}

void TestPlotMaths::plotDataOfReplies() {
    // Readings are drawn at the value their text shows, overloads at their time; a reply that
    // is no reading is neither.
    PlotData data;
    // Index 1 is the one overload and lands at 1000 ms. The checks below expect exactly one V
    // reading and one Ohm reading from the rest.
    const QStringList replies = {"12.34 mV", " O.L", "garbage", "1.005KOhm", "1.2.3 V", "5V", ""};
    for (qsizetype i = 0; i < replies.size(); ++i) {
        // Reply i is stamped i seconds after the epoch, with i as its fourth number and the same
        // numbered list line SeriesOf uses.
        data.Append(MakeRecordedReading(replies.at(i), QStringLiteral("x\t%1").arg(i + 1), {}, true,
                                        double(i), QDateTime::fromMSecsSinceEpoch(i * 1000)));
    }
    QCOMPARE(data.OverloadTimes().Count(), 1);
    QCOMPARE(data.OverloadTimes().Span()->low, 1000.0);
    const QList<UnitSeries> units = data.Units();
    // Readings are grouped by base unit, so "12.34 mV" joins V and "1.005KOhm" joins Ohm.
    QCOMPARE(units.size(), 2);
    QCOMPARE(units.at(0).unit, QStringLiteral("V"));
    QCOMPARE(units.at(0).readings.Readings().size(), 1);
    QCOMPARE(units.at(0).readings.Readings().first().value, 0.01234);
    QCOMPARE(units.at(1).unit, QStringLiteral("Ohm"));
    QCOMPARE(units.at(1).readings.Readings().size(), 1);
    // Printing 17 significant digits shows that scaling 1.005 kOhm leaves exactly 1005, with no
    // rounding remainder.
    QCOMPARE(QString::number(units.at(1).readings.Readings().first().value, 'g', 17),
             QStringLiteral("1005"));
}

void TestPlotMaths::statisticsInView_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("below");
    QTest::addColumn<QStringList>("texts");
    // Readings 1, 2, 3, 4 V at 0, 1, 2, 3 s, the last marked +; an overload at 1.5 s.
    QTest::newRow("all in view") << -1.0 << 4000.0 << 5.0
                                 << QStringList{"4",      "1 V", "4 V", "2.5 V",
                                                "1.29 V", "1",   "0",   "1"};
    // From 500 to 2500 only 2 and 3 V remain. Their deviation is sqrt(0.5), or 707 mV, and the
    // overload at 1500 is still in view.
    QTest::newRow("two of four in the time")
        << 500.0 << 2500.0 << 5.0
        << QStringList{"2 of 4", "2 V", "3 V", "2.5 V", "707 mV", "0", "0", "1"};
    // Values shown up to 3.5 leave out the 4 V reading, and with it the only mark, so the marked
    // count falls to 0.
    QTest::newRow("three of four in the values")
        << -1.0 << 4000.0 << 3.5
        << QStringList{"3 of 4", "1 V", "3 V", "2 V", "1 V", "0", "0", "1"};
    // With none in view the value texts are empty, and the overload at 1500 is outside the time,
    // so its count is 0 too.
    QTest::newRow("none in view") << 5000.0 << 6000.0 << 5.0
                                  << QStringList{"0 of 4", "", "", "", "", "0", "0", "0"};
}

void TestPlotMaths::statisticsInView() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, below);
    QFETCH(QStringList, texts);
    const UnitSeries series = SeriesOf({0, 1000, 2000, 3000}, {1, 2, 3, 4}, "   +");
    KeptTimes overloads;
    overloads.Add(1500);
    QCOMPARE(StatisticsTexts(StatisticsInView(series, overloads, {from, to}, {0, below}), "V"),
             texts);
    // What follows every reading as it comes gives the same as counting them all.
    if (QTest::currentDataTag() == QLatin1String("all in view"))
        QCOMPARE(StatisticsTexts(StatisticsOfAll(series, overloads), "V"), texts);
}

void TestPlotMaths::keptReadings_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("thinned");
    // Eight buckets: every reading kept up to eight, then buckets of 2, 4... up to 128 readings.
    QTest::newRow("all kept") << 8 << false;
    QTest::newRow("one past: buckets of two") << 9 << true;
    QTest::newRow("a thousand") << 1000 << true;
}

void TestPlotMaths::keptReadings() {
    QFETCH(int, count);
    QFETCH(bool, thinned);
    // A slow ramp, one peak and one trough, and every tenth reading marked.
    KeptReadings kept(8);
    ReadingStatistics all;
    ReadingStatistics middle; // of the readings of the middle half of the time
    // The peak and trough sit at a third and two thirds of the readings. Both must survive
    // thinning, however many readings are added.
    const int peak = count / 3;
    const int trough = 2 * count / 3;
    for (int i = 0; i < count; ++i) {
        const double value = i == peak ? 1000.0 : i == trough ? -1000.0 : i * 0.01;
        const char mark = i % 10 == 0 ? '+' : 0;
        // Each reading is a second apart, numbered from 1, and belongs to a series. The same value
        // and mark go into the exact ReadingStatistics, for comparison.
        kept.Add({i * 1000.0, value, i + 1, mark, true});
        all.Add(value, mark);
        if (i >= count / 4 && i < 3 * count / 4)
            middle.Add(value, mark);
    }
    QCOMPARE(kept.Count(), count);
    QCOMPARE(kept.Thinned(), thinned);
    // With 8 buckets, at most 16 readings are kept, which fits one peak and one trough per bucket.
    QVERIFY(kept.Readings().size() <= 2 * 8);
    if (!thinned)
        QCOMPARE(kept.Readings().size(), count);
    // No peak is lost, and the kept readings are in the order they came.
    QCOMPARE(kept.Readings().first().time, 0.0);
    for (qsizetype i = 1; i < kept.Readings().size(); ++i)
        QVERIFY(kept.Readings().at(i - 1).time < kept.Readings().at(i).time);
    const auto hasValue = [&kept](double value) {
        return std::any_of(kept.Readings().cbegin(), kept.Readings().cend(),
                           [value](const PlotReading &reading) { return reading.value == value; });
    };
    QVERIFY(hasValue(1000.0));
    QVERIFY(hasValue(-1000.0));

    // Everything in view: the statistics of every reading, however few are kept.
    const PlotRange values{-2000, 2000};
    // The time range -1 to count × 1000 and the values ±2000 hold every reading. Counts and
    // extremes must then match exactly, while the mean and deviation only need qFuzzyCompare.
    const ReadingStatistics whole = kept.StatisticsWithin({-1, count * 1000.0}, values);
    QCOMPARE(whole.Count(), all.Count());
    QCOMPARE(whole.AboveMaximum(), all.AboveMaximum());
    QCOMPARE(whole.Minimum(), all.Minimum());
    QCOMPARE(whole.Maximum(), all.Maximum());
    QVERIFY(qFuzzyCompare(whole.Mean(), all.Mean()));
    QVERIFY(qFuzzyCompare(whole.StandardDeviation(), all.StandardDeviation()));
    // Part of the time: exact while all are kept, else within a bucket at either edge.
    const ReadingStatistics part =
        kept.StatisticsWithin({count / 4 * 1000.0, (3 * count / 4 - 1) * 1000.0}, values);
    // The bucket size is ceil(count / 8) raised to a power of two: 9 readings give 2, and 1000
    // give 125, raised to 128. Each edge of the range may be off by up to one bucket, hence the 2
    // × bucket allowance.
    const int bucket = thinned ? int(std::bit_ceil(unsigned(count + 7) / 8)) : 0;
    QVERIFY2(std::abs(part.Count() - middle.Count()) <= 2 * bucket,
             qPrintable(QStringLiteral("%1 of %2").arg(part.Count()).arg(middle.Count())));
}

void TestPlotMaths::keptTimes_data() {
    // The rows are shared with keptReadings.
    keptReadings_data();
}

void TestPlotMaths::keptTimes() {
    QFETCH(int, count);
    QFETCH(bool, thinned);
    KeptTimes kept(8);
    // Before any time is added there is no span.
    QVERIFY(!kept.Span());
    for (int i = 0; i < count; ++i)
        kept.Add(i * 1000.0);
    QCOMPARE(kept.Count(), count);
    // The span runs from the first time to the last, here 0 to (count - 1) × 1000.
    QCOMPARE(kept.Span(), std::optional<PlotRange>({0, (count - 1) * 1000.0}));
    QCOMPARE(kept.CountWithin({-1, count * 1000.0}), count);
    // Part of the time: exact while all are kept, else within a bucket at either edge.
    const int within = count / 2;
    const qsizetype part =
        kept.CountWithin({count / 4 * 1000.0, (count / 4 + within - 1) * 1000.0});
    // The bucket is computed as in keptReadings. While nothing is thinned it is 0 and the count
    // must be exact.
    const int bucket = thinned ? int(std::bit_ceil(unsigned(count + 7) / 8)) : 0;
    QVERIFY2(std::abs(part - within) <= 2 * bucket,
             qPrintable(QStringLiteral("%1 of %2").arg(part).arg(within)));
}

void TestPlotMaths::plotDataInBoundedMemory() {
    // Four million readings, as a recording of about 300 MB holds, half of them overloads: the
    // plot keeps what it draws.
    const PeakMemory memory;
    // The peak is measured from this point. IsReset shows it starts here, so growth before it is
    // not counted.
    QVERIFY(memory.IsReset());
    PlotData data;
    RecordedReading reading;
    reading.unit = QStringLiteral("V");
    reading.listLine = QStringLiteral("1.5\t1");
    // The date only sets a start, and each reading comes 100 ms after the one before in UTC.
    const qint64 start = QDateTime(QDate(2026, 12, 13), QTime(10, 0)).toMSecsSinceEpoch();
    constexpr int Count = 4'000'000;
    for (int i = 0; i < Count; ++i) {
        reading.time = QDateTime::fromMSecsSinceEpoch(start + i * 100LL, Qt::UTC);
        const bool overload = i % 2 == 0;
        // Even readings are overloads, with no value and the text O.L. Odd readings carry a slowly
        // varying sine, so half of them land in each group.
        reading.value = overload ? std::nullopt : std::optional<double>(std::sin(i / 1000.0));
        reading.reading = overload ? QStringLiteral("O.L") : QStringLiteral("1.5 V");
        data.Append(reading);
    }
    QCOMPARE(data.Units().size(), 1);
    // The series and its statistics count every value reading, even though the memory bound below
    // allows far less than four million kept readings.
    QCOMPARE(data.Units().first().readings.Count(), Count / 2);
    QCOMPARE(data.Units().first().statistics.Count(), Count / 2);
    QCOMPARE(data.OverloadTimes().Count(), Count / 2);
    // The rise must stay under 100 MiB, since << binds tighter than <. Where PeakMemory cannot
    // measure, only the counts are checked.
    QVERIFY2(!PeakMemory::Meaningful || memory.RiseBytes() < 100 << 20,
             QByteArray::number(memory.RiseBytes()));
}

void TestPlotMaths::zoomAndPan() {
    PlotView view;
    // The data cover 0 to 60000 ms and values 1 to 2. The axes add 2 % of the time span before
    // (1200), 10 % after (6000), and 5 % of the value span on each side.
    view.Follow({0, 60000}, {1, 2});
    QVERIFY(view.ShowsAll());
    QVERIFY(Near(view.Time(), {-1200, 66000}));
    QVERIFY(Near(view.Value(), {0.95, 2.05}));
    // A new reading that fits leaves the axes still; one beyond them moves them.
    view.Follow({0, 61000}, {1, 2});
    QVERIFY(Near(view.Time(), {-1200, 66000}));
    view.Follow({0, 70000}, {1, 2});
    QVERIFY(Near(view.Time(), {-1400, 77000}));

    // The anchor keeps its place; a zoomed axis is not pulled back by new readings.
    view.ZoomTime(0.5, 7000);
    QVERIFY(Near(view.Time(), {2800, 42000}));
    QVERIFY(!view.FollowsTime() && view.FollowsValue());
    view.Follow({0, 200000}, {1, 3});
    QVERIFY(Near(view.Time(), {2800, 42000}));
    // The value axis still follows, so values 1 to 3 become 0.9 to 3.1, but the zoomed time axis
    // stays where it was.
    QVERIFY(Near(view.Value(), {0.9, 3.1}));

    // Panning in time only leaves the values following; zooming them stops that.
    view.Pan(1000, 0);
    QVERIFY(Near(view.Time(), {3800, 43000}));
    QVERIFY(view.FollowsValue());
    // Halving 0.9 to 3.1 around 2 gives a span of 1.1, with 2 now 0.55 from the low end: 1.45 to
    // 2.55.
    view.ZoomValue(0.5, 2);
    QVERIFY(Near(view.Value(), {1.45, 2.55}));
    QVERIFY(!view.FollowsValue());

    // Not narrower than a tenth of a second, the anchor still in place.
    view.ZoomTime(1e-9, 5000);
    QCOMPARE(view.Time().Span(), PlotView::MinimumTimeSpan);
    QVERIFY(view.Time().Contains(5000));

    // The bounds are given high before low, and ZoomTo orders them.
    view.ZoomTo({9000, 1000}, {3, 2});
    QVERIFY(Near(view.Time(), {1000, 9000}));
    QVERIFY(Near(view.Value(), {2, 3}));
    // ShowAll follows again with the latest data, 0 to 200000, and its 2 % and 10 % margins: -4000
    // to 220000.
    view.ShowAll();
    QVERIFY(view.ShowsAll());
    QVERIFY(Near(view.Time(), {-4000, 220000}));
}

void TestPlotMaths::revealed_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<PlotRange>("time");
    QTest::addColumn<PlotRange>("value");
    // The view shows 10 to 20 s and the values 1 to 2.
    QTest::newRow("in view: nothing moves")
        << QPointF(15000, 1.5) << PlotRange{10000, 20000} << PlotRange{1, 2};
    // The view keeps its 10 s span and moves just far enough that the point sits 5 % of the span
    // (500 ms) inside the near edge: 15500 to 25500.
    QTest::newRow("later") << QPointF(25000, 1.5) << PlotRange{15500, 25500} << PlotRange{1, 2};
    QTest::newRow("earlier") << QPointF(5000, 1.5) << PlotRange{4500, 14500} << PlotRange{1, 2};
    // Both axes move. A value of 3 sits 5 % of the unit span below the top: 2.05 to 3.05.
    QTest::newRow("higher, earlier")
        << QPointF(5000, 3) << PlotRange{4500, 14500} << PlotRange{2.05, 3.05};
    QTest::newRow("lower") << QPointF(15000, -1) << PlotRange{10000, 20000}
                           << PlotRange{-1.05, -0.05};
}

void TestPlotMaths::revealed() {
    QFETCH(QPointF, point);
    QFETCH(PlotRange, time);
    QFETCH(PlotRange, value);
    PlotView view;
    view.Follow({0, 60000}, {1, 2});
    view.ZoomTo({10000, 20000}, {1, 2});
    // Reveal moves only an axis whose range does not hold the point.
    view.Reveal(point.x(), point.y());
    QVERIFY2(Near(view.Time(), time), qPrintable(QString::number(view.Time().low)));
    QVERIFY2(Near(view.Value(), value), qPrintable(QString::number(view.Value().low)));
}

void TestPlotMaths::curveInView_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("markers");
    // At MarkerLimit readings in view, each reading gets a marker and a point. One more, and the
    // curve is drawn by columns instead.
    QTest::newRow("a thousand: each reading") << MarkerLimit << true;
    QTest::newRow("one more: by columns") << MarkerLimit + 1 << false;
}

void TestPlotMaths::curveInView() {
    QFETCH(int, count);
    QFETCH(bool, markers);
    // Readings a second apart, a peak in the middle; the view leaves one out on either side.
    QList<double> times, values;
    // There are count + 2 readings, so one lies before the view and one after it, with a peak of
    // 100 at count / 2 among the sine values.
    for (int i = 0; i < count + 2; ++i) {
        times << i * 1000.0;
        values << (i == count / 2 ? 100.0 : std::sin(i / 10.0));
    }
    const UnitSeries series = SeriesOf(times, values);
    // The view runs from 500 to count × 1000 + 500, leaving out the readings at 0 and (count + 1)
    // × 1000.
    const PlotRange view{500, count * 1000 + 500.0};
    const ViewCurve curve = CurveInView(series, view, 200, false);
    QCOMPARE(curve.markers, markers);
    // The readings just outside the view still begin and end the curve, so its line reaches both
    // edges.
    QCOMPARE(curve.points.first(), QPointF(0, values.first()));
    QCOMPARE(curve.points.last(), QPointF(times.last(), values.last()));
    QVERIFY(curve.points.contains(QPointF(times.at(count / 2), 100.0)));
    // Drawn by columns, the curve keeps at most two points for each of the 200 columns, plus the
    // two readings beyond the view. The peak must still be among them.
    if (markers)
        QCOMPARE(curve.points.size(), count + 2);
    else
        QVERIFY(curve.points.size() <= 2 * 200 + 2);
}

void TestPlotMaths::recordingReadAsItGrows() {
    // This is one complete CSV line for a series reading of 1.5 V, fed whole or in parts below.
    const QByteArray good = CsvRecord(
        ReadingFields({QDateTime::fromString("2025-03-14T10:00:00.000+01:00", Qt::ISODateWithMs), 0,
                       "1.5\t0", 1.5, "V", "1.5 V", "", true}));
    RecordingReader reader;
    // The comment lines and the column header give no readings. The header still sets Series() and
    // the thresholds.
    QVERIFY(reader
                .Feed("# port: Com1\r\n# delay s: 2\r\n# maximum: 1.25 (on)\r\n"
                      "# minimum: -1 (off)\r\n" +
                      CsvRecord(ReadingColumns()))
                .isEmpty());
    QVERIFY(reader.Series());
    // Only a threshold marked "(on)" is kept, so the minimum marked "(off)" is empty.
    QCOMPARE(reader.Thresholds().maximum, std::optional<double>(1.25));
    QVERIFY(!reader.Thresholds().minimum);
    // A line still being written waits for its end, and is not damaged.
    QVERIFY(reader.Feed(good.left(20)).isEmpty());
    QCOMPARE(reader.DamagedLines(), 0);
    QCOMPARE(reader.Feed(good.mid(20)).size(), 1);
    // A line cut short by a crash, then ended, is damaged and skipped.
    const QList<RecordedReading> readings = reader.Feed(good.left(30) + "\r\n" + good + good);
    QCOMPARE(readings.size(), 2);
    QCOMPARE(reader.DamagedLines(), 1);
    QVERIFY(readings.first().series);
    QCOMPARE(readings.first().value, std::optional<double>(1.5));
}

void TestPlotMaths::recordingLinePastItsBound_data() {
    QTest::addColumn<qsizetype>("length"); // of the line without a line end
    QTest::addColumn<qsizetype>("piece");  // bytes fed at a time
    // Every length here includes its CR.
    const qsizetype megabyte = 1 << 20;
    // Its CR counts too.
    QTest::newRow("just within its bound, in small pieces")
        << MaxRecordingLineBytes - 1 << qsizetype(1000);
    QTest::newRow("one byte past, at once") << MaxRecordingLineBytes + 1 << megabyte;
    QTest::newRow("64 MB, in pieces as a file is read") << 64 * megabyte << 4 * megabyte;
}

void TestPlotMaths::recordingLinePastItsBound() {
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, piece);
    const QByteArray good = CsvRecord(
        ReadingFields({QDateTime::fromString("2025-03-14T10:00:00.000+01:00", Qt::ISODateWithMs), 0,
                       "1.5\t0", 1.5, "V", "1.5 V", "", false}));
    // Rows past MaxRecordingLineBytes must count one damaged line while they are still being fed.
    const bool tooLong = length > MaxRecordingLineBytes;
    // A field far longer than any the recorder writes: a line without its end, as a file of no
    // line ends (or a line cut short and never ended) reads.
    const QByteArray line = "2025-03-14T10:00:00.000+01:00,0.000,\"" + QByteArray(length - 36, 'x');
    RecordingReader reader;
    // The line is fed in pieces of `piece` bytes, the last one shorter. No piece may yield a
    // reading.
    for (qsizetype at = 0; at < line.size(); at += piece) {
        const qsizetype size = std::min(piece, line.size() - at);
        QVERIFY(reader.Feed(QByteArrayView(line).sliced(at, size)).isEmpty());
        // What waits for its end is never more than a line's bound.
        QVERIFY(reader.PendingBytes() <= MaxRecordingLineBytes);
    }
    // A line within its bound is not yet damaged while it waits. One past its bound is counted at
    // once.
    QCOMPARE(reader.DamagedLines(), tooLong ? 1 : 0);
    // Its end ends it: a damaged line once, and the next line is read.
    QCOMPARE(reader.Feed("\r\n" + good).size(), 1);
    QCOMPARE(reader.DamagedLines(), 1);
    QCOMPARE(reader.PendingBytes(), 0);
}

void TestPlotMaths::placement_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("keep");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("placed");
    // Each row gives the screen, the main window, a rectangle to keep clear, the size wanted, and
    // the expected place. A null expected place checks only the rules in placement.
    const QRect wide(0, 0, 1920, 1080);
    // The plot goes 8 px right of the main window: 100 + 600 + 8 = 708, level with its top.
    QTest::newRow("room on the right") << wide << QRect(100, 100, 600, 400) << QRect()
                                       << QSize(900, 520) << QRect(708, 100, 900, 520);
    // There is no room on the right, so it goes left: 1200 - 8 - 900 = 292.
    QTest::newRow("room on the left only") << wide << QRect(1200, 100, 600, 400) << QRect()
                                           << QSize(900, 520) << QRect(292, 100, 900, 520);
    // Neither side holds 900 px, since 1920 - 1268 = 652 and 660 - 8 = 652. It is placed right of
    // the main window, shrunk to 652 px wide.
    QTest::newRow("no room for it whole: smaller beside it")
        << wide << QRect(660, 300, 600, 400) << QRect() << QSize(900, 520)
        << QRect(1268, 300, 652, 520);
    // Left of the main window at 592, with its top moved up from 900 to 1080 - 520 = 560 so it
    // stays on screen.
    QTest::newRow("never off screen") << wide << QRect(1500, 900, 400, 300) << QRect()
                                      << QSize(900, 520) << QRect(592, 560, 900, 520);
    // The plot goes right of the main window at 608 and is cut to the rest of the screen width,
    // 1312, and to the screen height, 1080.
    QTest::newRow("larger than the screen: beside it, screen high")
        << wide << QRect(0, 0, 600, 400) << QRect() << QSize(3000, 2000)
        << QRect(608, 0, 1312, 1080);
    // Neither side of the 700 px main window on an 800 px screen has room, so the plot covers it
    // from 0, 0, cut to the screen's width.
    QTest::newRow("no room anywhere: over it")
        << QRect(0, 0, 800, 600) << QRect(50, 0, 700, 600) << QRect() << QSize(900, 520)
        << QRect(0, 0, 800, 520);
    // The main window (598 x 358, centred) on the screens of the laptops and monitors at a
    // bench, with its Start/Stop button and one-shot choice to keep in reach.
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 900), QSize(1366, 768)}) {
        // The main window is centred on each screen, rounding down.
        const QRect main(QPoint((screen.width() - 598) / 2, (screen.height() - 358) / 2),
                         QSize(598, 358));
        // The keep rectangle is the union of two rectangles placed relative to the main window's
        // top left.
        const QRect keep = QRect(main.topLeft() + QPoint(336, 264), QSize(129, 17)) |
                           QRect(main.topLeft() + QPoint(336, 304), QSize(129, 33));
        QTest::newRow(
            qPrintable(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height())))
            << QRect(QPoint(), screen) << main << keep << QSize(900, 520) << QRect();
    }
}

void TestPlotMaths::placement() {
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QRect, keep);
    QFETCH(QSize, size);
    QFETCH(QRect, placed);
    const QRect plot = PlotPlacement(main, size, screen, keep);
    // For the screen rows, any place passes that meets the checks below.
    if (!placed.isNull())
        QCOMPARE(plot, placed);
    // The plot must lie wholly on the screen and must not cover the keep rectangle. A failure
    // prints the plot's rectangle.
    QVERIFY(screen.contains(plot));
    QVERIFY2(!plot.intersects(keep), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(plot.x())
                                                    .arg(plot.y())
                                                    .arg(plot.width())
                                                    .arg(plot.height())));
    // Not so small that a plot is lost in it.
    QVERIFY(plot.width() >= 320 && plot.height() >= 240);
}

// Runs the tests with a QCoreApplication, with no GUI. The moc output is included here because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestPlotMaths)
#include "tst_plotmaths.moc"
