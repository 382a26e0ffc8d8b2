// Where plot windows open: where the user last left one (size and place, per user), else beside
// the main window or off the controls it keeps in reach; always on a screen, and a second window
// not exactly over the first.
#pragma once

class QWidget;

// Before the window is first shown.
void PlaceWindow(QWidget &window, const QWidget *owner);
// Keeps the window's size and place for the next one.
void RememberWindow(const QWidget &window);
