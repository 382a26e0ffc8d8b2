// Opens the plot windows' library the first time a plot is asked for, from the program's own
// lib folder (beside bin in the build tree and in the installed package alike), so that the
// program starts without loading Qt Charts and Qt SVG.
#pragma once

#include <QString>

class PlotPlugin;

// The library's path for a program in `programFolder`.
QString PlotLibraryPath(const QString &programFolder);

// The plot windows' entry point; null, with the reason in `error`, when the library cannot be
// opened. It stays open for the rest of the run.
PlotPlugin *LoadPlotPlugin(const QString &path, QString *error);
