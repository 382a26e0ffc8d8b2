/*
 * Routes the main window's picture click to the control panel's Picture5270Click handler.
 */
#include "PanelWiring.h"

#include "ControlPanel.h"
#include "MainForm.h"

void ConnectControlPanel(MainForm &window, ControlPanel &panel) {
    QObject::connect(&window, &MainForm::PictureClicked, &window,
                     [&panel] { panel.Picture5270Click(); });
}
