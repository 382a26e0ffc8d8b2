// How the program reaches the plot windows. They live in a library of their own, which the
// program opens when the first plot is asked for: Qt Charts, the OpenGL it links and Qt SVG
// are loaded then, and the program starts without them.
#pragma once

#include "record/PlotThresholds.h"
#include "record/RecordedReading.h"

#include <QList>
#include <QtPlugin>

#include <functional>

class Prompts;
class QWidget;

// The plot of the measurement list; the list's changes are told to it as they happen.
class ListPlot {
public:
    virtual ~ListPlot() = default;
    virtual QWidget *Window() = 0;
    virtual void Add(const RecordedReading &reading) = 0;
    virtual void Clear() = 0;
};

class PlotPlugin {
public:
    virtual ~PlotPlugin() = default;
    // A window of `owner` (it closes with it), not shown yet, that plots `readings` with the
    // thresholds as the main window gives them.
    virtual ListPlot *CreateListPlot(const QList<RecordedReading> &readings,
                                     std::function<PlotThresholds()> thresholds, Prompts &prompts,
                                     QWidget *owner) = 0;
    // Asks for a recording file and opens it in a plot window of its own, a window of `owner`.
    virtual void OpenRecording(Prompts &prompts, QWidget *owner) = 0;
};

#define AmpelioPlotPlugin_iid "org.ampelio.Ampelio.PlotPlugin/1.0"
Q_DECLARE_INTERFACE(PlotPlugin, AmpelioPlotPlugin_iid)
