/*
 * A click on the main window's picture runs the panel's handler; the panel is captured by
 * reference, so it must outlive the window.
 */
#include "app/program/PanelWiring.h"

#include "app/window/MainForm.h"
#include "panel/ControlPanel.h"

void ConnectControlPanel(MainForm &window, ControlPanel &panel) {
    QObject::connect(&window, &MainForm::PictureClicked, &window,
                     [&panel] { panel.Picture5270Click(); });
}
