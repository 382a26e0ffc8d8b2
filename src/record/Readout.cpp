/*
 * Finds the reading under the pointer and writes its readout line. NearestReading scans every
 * reading once, skipping those outside either shown range, and ReadoutText joins time, value,
 * place and mark with three-space gaps.
 */
#include "record/Readout.h"

#include "record/SiText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

const QString Gap = QStringLiteral("   ");

} // namespace

qsizetype NearestReading(const QList<PlotReading> &readings, double time,
                         const PlotRange &shownTime, const PlotRange &shownValue) {
    qsizetype nearest = -1;
    double distance = 0;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const double t = readings.at(i).time;
        if (!shownTime.Contains(t) || !shownValue.Contains(readings.at(i).value))
            continue;
        const double d = std::abs(t - time);
        // A strictly nearer reading wins; at an equal distance the earlier time does, whatever the
        // list order.
        if (nearest < 0 || d < distance || (d == distance && t < readings.at(nearest).time)) {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

QString ReadoutText(const PlotReading &reading, const QString &unit, bool withDate) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(reading.time));
    QString text = time.toString(QStringLiteral("HH:mm:ss")) + QLocale().decimalPoint() +
                   time.toString(QStringLiteral("zzz"));
    if (withDate)
        text = QLocale().toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') + text;
    text += Gap + SiReadingText(reading.value, unit);
    // A negative place leaves the number out; series readings show it as seconds, others as a list
    // number.
    if (reading.place >= 0)
        text += Gap + (reading.series ? QStringLiteral("At %1 s") : QStringLiteral("No. %1"))
                          .arg(reading.place);
    if (reading.mark)
        text += Gap + QStringLiteral("Mark ") + QLatin1Char(reading.mark);
    return text;
}
