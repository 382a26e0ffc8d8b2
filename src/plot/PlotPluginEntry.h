// The library's entry point, which the program finds with QPluginLoader.
#pragma once

#include "plot/PlotPlugin.h"

#include <QObject>

// The plug-in macros register the interface id, so that casting the loaded instance to PlotPlugin
// succeeds; moc needs QObject as the first base.
class PlotPluginEntry : public QObject, public PlotPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AmpelioPlotPlugin_iid)
    Q_INTERFACES(PlotPlugin)
public:
    ListPlot *CreateListPlot(const QList<RecordedReading> &readings,
                             std::function<PlotThresholds()> thresholds, Prompts &prompts,
                             QWidget *owner) override;
    void OpenRecording(Prompts &prompts, QWidget *owner) override;
};
