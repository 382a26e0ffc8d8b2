// The composition root: owns the program-wide state and the main window, wires them together
// and runs the start-up sequence.
#pragma once

#include "Acquisition.h"
#include "AcquisitionState.h"
#include "DdeState.h"
#include "EntryValidation.h"
#include "ListContextMenu.h"
#include "ListReadings.h"
#include "MainForm.h"
#include "Protocol.h"
#include "RS232.h"
#include "Reading.h"
#include "ReadingRecorder.h"
#include "Recorder.h"

class Prompts;

class Program {
public:
    explicit Program(Prompts &prompts);

    // Fills the window's texts, clears the program-wide flags and shows the window centred
    // with the focus in the port choice; then offers the list that a run left not stored.
    void Start();

    MainForm &MainWindow() { return m_mainForm; }
    DdeState &Dde() { return m_ddeState; }
    RS232 &Serial() { return m_serial; }
    Protocol &Link() { return m_protocol; }
    ReadingInterpreter &Readings() { return m_reading; }
    AcquisitionState &AcqState() { return m_acqState; }
    EntryValidation &Validation() { return m_validation; }
    Acquisition &Acquire() { return m_acquisition; }
    // The recording of every reading; storing the list and a normal exit tell it so.
    Recorder &Recording() { return m_recorder; }
    ListReadings &ListData() { return m_listReadings; }
    // Where the acquisition tells of each reading it puts into the list.
    ReadingObserver &ReadingLog() { return m_readingRecorder; }
    ListContextMenu &ListMenu() { return *m_listMenu; }

private:
    void ConnectAcquisition();
    void ConnectRecording();
    void RecordingOff(const QString &reason);
    PlotThresholds Thresholds() const;

    Prompts &m_prompts;

    DdeState m_ddeState;
    MainForm m_mainForm;
    // The modules, each built over those declared before it.
    RS232 m_serial;
    Protocol m_protocol;
    ReadingInterpreter m_reading;
    AcquisitionState m_acqState;
    EntryValidation m_validation;
    Acquisition m_acquisition;
    ListReadings m_listReadings;
    Recorder m_recorder;
    ReadingRecorder m_readingRecorder;
    ListContextMenu *m_listMenu = nullptr;
};
