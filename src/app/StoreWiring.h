// The main window's Store button writes the measurement list; once it is stored, the recorder
// has nothing of it left to give back, and the status area says where it went.
#pragma once

class MainForm;
class MeasurementFile;
class Recorder;

void ConnectStore(MainForm &window, MeasurementFile &store, Recorder &recorder);
