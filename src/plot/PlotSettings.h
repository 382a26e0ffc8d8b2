// What the plot windows keep per user (the windows' size and place, the folder of the last
// recording opened), in the per-user data folder beside the program's other kept files.
#pragma once

#include <QSettings>

QSettings PlotSettings();
