// The main window's Store button writes the measurement list.
#pragma once

class MainForm;
class MeasurementFile;

void ConnectStore(MainForm &window, MeasurementFile &store);
