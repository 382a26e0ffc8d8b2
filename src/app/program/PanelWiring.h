// The main window's instrument picture opens the control panel.
#pragma once

class ControlPanel;
class MainForm;

void ConnectControlPanel(MainForm &window, ControlPanel &panel);
