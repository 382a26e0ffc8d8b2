// A window built on a plain QWidget is a window to assistive technologies too: without this,
// Qt gives it the role of a client area, which screen readers announce as a filler.
#pragma once

// Once per library that makes such windows (the program, the plot windows' library).
void ExposePlainWindowsAsWindows();
