// The measurement list's title: "MEASUREMENTS" alone while it holds nothing, else with the unit
// of its readings, and ", s" after it when they come from a series (timed in seconds).
#pragma once

#include <QString>

QString MeasurementListTitle(const QString &unit = QString(), bool series = false);
bool IsSeriesListTitle(const QString &title);
