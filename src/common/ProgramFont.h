// The font the main window was laid out for, mapped to a metric-compatible font of the system.
#pragma once

#include <QFont>

// "MS Sans Serif" 8.25 pt bold; the family resolves to Liberation Sans, whose widths are close
// to the ones the layout was drawn for.
QFont ProgramFont();
// The same font at regular weight, for the controls that are not bold.
QFont ProgramRegularFont();
