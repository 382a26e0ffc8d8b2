// The measurement list's title: "MEASUREMENTS" alone while it holds nothing, else with the unit
// of its readings in parentheses (empty when the reading had none), and ", s" after it when they
// come from a series (timed in seconds).
#pragma once

#include <QString>

QString EmptyListTitle();
QString MeasurementListTitle(const QString &unit, bool series);
bool IsSeriesListTitle(const QString &title);
