// Where a plot window opens the first time: beside the main window on the side with room (the
// right first), else over it; always whole on the screen's free area.
#pragma once

#include <QRect>

// mainFrame: the main window with its frame; size: the plot window's with its frame;
// available: the screen's area free of panels. The plot window's frame, fitted to it.
QRect PlotPlacement(const QRect &mainFrame, const QSize &size, const QRect &available);
