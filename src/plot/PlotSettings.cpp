/*
 * Keeps the plot windows' values in one ini file in the per-user data folder. Each call opens the
 * file anew, and a null settings object gives the fallback or drops the write.
 */
#include "plot/PlotSettings.h"

#include "common/SettingsFile.h"

#include <QStandardPaths>

namespace {

QString PlotSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/plot-window.ini");
}

} // namespace

QVariant PlotSetting(const QString &key, const QVariant &fallback) {
    const std::unique_ptr<QSettings> settings = ReadSettings(PlotSettingsPath());
    return settings ? settings->value(key, fallback) : fallback;
}

void KeepPlotSetting(const QString &key, const QVariant &value) {
    if (const std::unique_ptr<QSettings> settings = WriteSettings(PlotSettingsPath()))
        settings->setValue(key, value);
}
