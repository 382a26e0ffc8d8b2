/*
 * Builds the measurement list's titles and recognises a series title by the mark closing its
 * parentheses.
 */
#include "acquisition/ListTitle.h"

namespace {

const QString SeriesMark = QStringLiteral(", s");

} // namespace

QString EmptyListTitle() {
    return QStringLiteral("MEASUREMENTS");
}

QString MeasurementListTitle(const QString &unit, bool series) {
    return EmptyListTitle() + QStringLiteral(" (") + unit + (series ? SeriesMark : QString()) +
           QLatin1Char(')');
}

bool IsSeriesListTitle(const QString &title) {
    // Only MeasurementListTitle with series set writes ", s)", so an empty or one-shot title never
    // matches.
    return title.contains(SeriesMark + QLatin1Char(')'));
}
