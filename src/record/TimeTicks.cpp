/*
 * Places time-axis ticks on round steps of the local clock. TimeTickStep picks the smallest table
 * step that keeps within maxTicks. TimeTicks then walks either whole days counted from a fixed
 * day-number origin, or each local day from its own midnight, labelling midnight ticks with the
 * date and the others with a clock time as fine as the step. TimeAxisTitle names the local dates
 * of the range's two ends.
 */
#include "record/TimeTicks.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;

// Each step below a day divides the day, so that midnight is always a tick.
constexpr qint64 Steps[] = {10,      20,         50,         100,         200,         500,
                            Second,  2 * Second, 5 * Second, 10 * Second, 15 * Second, 30 * Second,
                            Minute,  2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute,
                            Hour,    2 * Hour,   3 * Hour,   6 * Hour,    12 * Hour,   Day,
                            2 * Day, 7 * Day,    14 * Day,   28 * Day,    56 * Day,    112 * Day};

const QString DateFormat = QStringLiteral("d MMM");
const QString TitleDateFormat = QStringLiteral("d MMM yyyy");

// Steps of a minute or more drop the seconds; below a second the milliseconds are cut, not
// rounded, to the step's digits: at a 50 ms step 12:00:00.750 shows .75, at 200 ms it shows .7.
QString TimeLabel(const QDateTime &time, qint64 step) {
    if (step >= Second)
        return time.toString(step >= Minute ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    // As many tenths, hundredths as the step has.
    const int digits = step >= 100 ? 1 : 2;
    const QString milliseconds =
        QString::number(time.time().msec()).rightJustified(3, QLatin1Char('0')).left(digits);
    return time.toString(QStringLiteral("HH:mm:ss")) + QLocale().decimalPoint() + milliseconds;
}

qint64 StartOfDay(const QDate &date) {
    return date.startOfDay().toMSecsSinceEpoch();
}

} // namespace

// Example: 60000 ms on at most 7 ticks needs 10000 ms per step, the 10 s entry; a span too long
// for any entry still gets the largest, 112 days, and TimeTicks' tick cap limits the rest.
qint64 TimeTickStep(double spanMs, int maxTicks) {
    // n ticks cover n - 1 steps.
    const double fewest = spanMs / std::max(1, maxTicks - 1);
    const auto step = std::find_if(std::begin(Steps), std::end(Steps),
                                   [fewest](qint64 candidate) { return candidate >= fewest; });
    return step == std::end(Steps) ? Steps[std::size(Steps) - 1] : *step;
}

QList<AxisTick> TimeTicks(const PlotRange &range, int maxTicks) {
    QList<AxisTick> ticks;
    // The negated test also turns away a NaN span, not just zero or negative ones.
    if (!(range.Span() > 0))
        return ticks;
    const qint64 step = TimeTickStep(range.Span(), maxTicks);
    const auto add = [&](qint64 position, bool midnight) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(position);
        ticks.append({double(position), midnight ? QLocale().toString(time.date(), DateFormat)
                                                 : TimeLabel(time, step)});
    };
    QDate date = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(range.low))).date();
    if (step >= Day) {
        // Whole days from a fixed origin, so that panning keeps the same days as ticks.
        const qint64 days = step / Day;
        // Moves forward to the first date whose Julian day is a multiple of days: with 7-day
        // steps, day 2460000 leaves remainder 4 and moves on 3; the outer modulo keeps a remainder
        // of 0 from moving a full step.
        date = date.addDays((days - date.toJulianDay() % days) % days);
        for (; StartOfDay(date) <= range.high && ticks.size() < maxTicks; date = date.addDays(days))
            if (StartOfDay(date) >= range.low)
                add(StartOfDay(date), true);
        return ticks;
    }
    // Day by day from local midnight: a day of 23 or 25 hours keeps its ticks on the clock.
    for (qint64 dayStart = StartOfDay(date); dayStart <= range.high && ticks.size() < maxTicks;) {
        const qint64 nextDay = StartOfDay(date.addDays(1));
        // The first multiple of step from this midnight at or after range.low, never before the
        // midnight; e.g. low 90 s after midnight with 60 s steps gives 120 s, through the ceil of
        // 1.5.
        const qint64 first =
            dayStart + std::max<qint64>(0, qint64(std::ceil((range.low - dayStart) / step))) * step;
        // Ticks stop short of the next midnight, which opens the next day's own sequence; only the
        // tick equal to dayStart is labelled with its date.
        for (qint64 position = first; position < nextDay && position <= range.high;
             position += step)
            add(position, position == dayStart);
        date = date.addDays(1);
        dayStart = nextDay;
    }
    return ticks;
}

// Both ends are floored to whole milliseconds and read as local dates; when they differ, the two
// dates are joined with a dash.
QString TimeAxisTitle(const PlotRange &range) {
    const QLocale locale;
    const QDate first = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(range.low))).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(range.high))).date();
    const QString dates = first == last ? locale.toString(first, TitleDateFormat)
                                        : locale.toString(first, TitleDateFormat) +
                                              QStringLiteral(" \u2013 ") +
                                              locale.toString(last, TitleDateFormat);
    return QStringLiteral("Time (") + dates + QLatin1Char(')');
}
