// The names that assistive technologies (screen readers, braille displays) give the controls of
// a window, where neither a caption nor the window's layout gives one.
#pragma once

#include <initializer_list>

class QWidget;

struct ControlName {
    // Object name of the control.
    const char *control;
    // Object name of the label beside it, which becomes its buddy and so names it; or null.
    const char *label;
    // Its name where no caption or label gives it one; or null.
    const char *name;
};

void NameControls(QWidget &form, std::initializer_list<ControlName> names);
