/*
 * Builds the plot library's path from build-time macros and opens it with QPluginLoader, casting
 * its root object to PlotPlugin.
 */
#include "app/program/PlotLoader.h"

#include "plot/PlotPlugin.h"

#include <QDir>
#include <QPluginLoader>

QString PlotLibraryPath(const QString &programFolder) {
    return QDir(programFolder)
        .filePath(QStringLiteral(AMPELIO_PLOT_FROM_BIN "/" AMPELIO_PLOT_LIBRARY));
}

PlotPlugin *LoadPlotPlugin(const QString &path, QString *error) {
    QPluginLoader loader(path);
    // A library that loads but is not a PlotPlugin also gives null.
    PlotPlugin *plugin = qobject_cast<PlotPlugin *>(loader.instance());
    if (!plugin && error)
        *error = loader.errorString();
    return plugin;
}
