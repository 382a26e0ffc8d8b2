/*
 * Builds the sentence a screen reader hears for a whole plot from its reading count and time
 * range; TimeText formats each end, putting the short locale date first only when withDate is set.
 */
#include "record/PlotName.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString TimeText(double time, bool withDate) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(time));
    const QString text = at.toString(QStringLiteral("HH:mm:ss"));
    return withDate ? QLocale().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + text
                    : text;
}

} // namespace

QString PlotName(qsizetype count, const PlotRange &times) {
    const QString plot = QStringLiteral("Plot of the measurements, ");
    if (count == 0)
        return plot + QStringLiteral("no readings");
    // Compares the local dates of the two ends: readings at 23:59 and at 00:01 the next day
    // differ, so both times get the date.
    const bool withDate = QDateTime::fromMSecsSinceEpoch(qint64(times.low)).date() !=
                          QDateTime::fromMSecsSinceEpoch(qint64(times.high)).date();
    if (count == 1)
        return plot + QStringLiteral("1 reading, at ") + TimeText(times.low, withDate);
    return plot + QStringLiteral("%1 readings, from %2 to %3")
                      .arg(count)
                      .arg(TimeText(times.low, withDate), TimeText(times.high, withDate));
}
