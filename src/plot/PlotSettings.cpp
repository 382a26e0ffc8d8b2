#include "PlotSettings.h"

#include <QStandardPaths>

QSettings PlotSettings() {
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/plot-window.ini"),
                     QSettings::IniFormat);
}
