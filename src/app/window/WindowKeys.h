// Keys of the windows that the program adds beside its main window, its control panel and its
// file chooser.
#pragma once

class QWidget;

// Escape and Ctrl+W close window, as they close such windows in most desktop programs.
void CloseWithKeys(QWidget &window);
