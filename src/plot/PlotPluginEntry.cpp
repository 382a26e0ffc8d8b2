/*
 * Serves the plug-in interface. A list plot is a new PlotWindow filled with the readings given,
 * and opening a recording is passed on to ChooseRecording.
 */
#include "plot/PlotPluginEntry.h"

#include "plot/PlotWindow.h"
#include "plot/RecordingWindow.h"

ListPlot *PlotPluginEntry::CreateListPlot(const QList<RecordedReading> &readings,
                                          std::function<PlotThresholds()> thresholds,
                                          Prompts &prompts, QWidget *owner) {
    auto *window = new PlotWindow(std::move(thresholds), prompts, owner);
    window->AddReadings(readings);
    return window;
}

void PlotPluginEntry::OpenRecording(Prompts &prompts, QWidget *owner) {
    ChooseRecording(prompts, owner);
}
