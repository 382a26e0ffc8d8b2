// The controls of a window that other windows of the program must not open over: a window marks
// them, a window about to open asks where they are.
#pragma once

#include <QRect>

class QWidget;

void KeepInReach(QWidget &control);
// The screen rectangle around window's marked controls that are visible; empty for none.
QRect ControlsInReach(const QWidget &window);
