// The main window for users of the keyboard and of assistive technologies: every control has
// a name (its caption, the label beside it as its buddy, or a name of its own), and F1 opens the
// guide as the Guide button does.
#pragma once

class QWidget;

// Applied once to the built main window.
void MakeMainFormAccessible(QWidget &form);
