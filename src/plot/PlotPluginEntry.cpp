#include "PlotPluginEntry.h"

#include "PlotWindow.h"
#include "RecordingWindow.h"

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
