#include "ListTitle.h"

namespace {

const QString SeriesMark = QStringLiteral(", s");

} // namespace

QString MeasurementListTitle(const QString &unit, bool series) {
    const QString title = QStringLiteral("MEASUREMENTS");
    if (unit.isEmpty())
        return title;
    return title + QStringLiteral(" (") + unit + (series ? SeriesMark : QString()) +
           QLatin1Char(')');
}

bool IsSeriesListTitle(const QString &title) {
    return title.contains(SeriesMark + QLatin1Char(')'));
}
