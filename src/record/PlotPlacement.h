// Where a plot window opens the first time: beside the main window on the side with room (the
// right first); where neither side has room for it whole, smaller beside it or over the main
// window away from the controls that must stay in reach, whichever leaves the larger plot;
// always whole on the screen's free area.
#pragma once

#include <QRect>

// mainFrame: the main window with its frame; size: the plot window's with its frame;
// available: the screen's area free of panels; keepVisible: the main window's controls that the
// plot must not cover (empty for none). The plot window's frame, fitted to it.
QRect PlotPlacement(const QRect &mainFrame, const QSize &size, const QRect &available,
                    const QRect &keepVisible = QRect());
