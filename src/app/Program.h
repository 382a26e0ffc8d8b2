// The composition root: owns the program-wide state and the main window, wires them together
// and runs the start-up sequence.
#pragma once

#include "Acquisition.h"
#include "AcquisitionState.h"
#include "AppFilePath.h"
#include "CloseRequests.h"
#include "ConnectionDoctor.h"
#include "ConnectionHelp.h"
#include "ControlPanel.h"
#include "DdeCommand.h"
#include "DdeService.h"
#include "DdeState.h"
#include "EntryValidation.h"
#include "ExitSequence.h"
#include "InstrumentService.h"
#include "InstrumentSetupFile.h"
#include "InstrumentState.h"
#include "ListContextMenu.h"
#include "ListReadings.h"
#include "MainForm.h"
#include "MeasurementFile.h"
#include "ParametersFile.h"
#include "PortAssignments.h"
#include "PortChoiceMenu.h"
#include "Protocol.h"
#include "RS232.h"
#include "Reading.h"
#include "ReadingRecorder.h"
#include "Recorder.h"
#include "SerialPortScanner.h"
#include "WatchedPrompts.h"

class Prompts;

// Where the user's port assignments are kept and where serial devices are looked for: the
// per-user file and the system's folders, or a test's own.
struct PortPlaces {
    QString assignmentsFile = PortAssignments::DefaultFile();
    SerialPortScanner scanner;
};

class Program {
public:
    // filesFolder: where the parameters and instrument setup files are kept and, unless it is
    // the per-user data folder, where the file chooser opens; places: where the port assignments
    // are kept and devices looked for.
    explicit Program(Prompts &prompts, const QString &filesFolder = AppFolder(),
                     const PortPlaces &places = PortPlaces());

    // Fills the window's texts, restores the entry parameters, clears the program-wide flags
    // and shows the window centred with the focus in the port choice; then offers the list
    // that a run left not stored. Until it has returned, a request to end waits and every
    // command poked into the DDE item is answered "ERR 02".
    void Start();

    MainForm &MainWindow() { return m_mainForm; }
    // Where termination signals and the session's end ask the program to end.
    CloseRequests &Closing() { return m_closeRequests; }
    DdeState &Dde() { return m_ddeState; }
    RS232 &Serial() { return m_serial; }
    Protocol &Link() { return m_protocol; }
    ReadingInterpreter &Readings() { return m_reading; }
    AcquisitionState &AcqState() { return m_acqState; }
    EntryValidation &Validation() { return m_validation; }
    Acquisition &Acquire() { return m_acquisition; }
    // The parameters file, written by the exit sequence with MemoParameters.
    ParametersFile &Parameters() { return m_parameters; }
    // The Store button's click, which the exit sequence also runs; its outcome tells whether
    // the exit may go on.
    MeasurementFile &Store() { return m_store; }
    // The D-Bus service of the DDE item; main registers it on the session bus.
    DdeService &DdeBus() { return m_ddeService; }
    // The typed interface for scripts; main registers it on the session bus too.
    InstrumentService &InstrumentBus() { return m_instrumentService; }
    PortAssignments &Assignments() { return m_portAssignments; }
    // The recording of every reading; storing the list and a normal exit tell it so.
    Recorder &Recording() { return m_recorder; }
    ListReadings &ListData() { return m_listReadings; }
    // Where the acquisition tells of each reading it puts into the list.
    ReadingObserver &ReadingLog() { return m_readingRecorder; }
    ListContextMenu &ListMenu() { return *m_listMenu; }
    ConnectionHelp &Help() { return m_connectionHelp; }

private:
    void ConnectAcquisition();
    void ConnectRecording();
    void RecordingStatus(const QString &text);
    PlotThresholds Thresholds() const;
    void ConnectDde();
    void ConnectExit();

    CloseRequests m_closeRequests;
    // Every box and modal window of the program, watched for the close requests.
    WatchedPrompts m_prompts;
    // Where the file chooser opens and the CSV export starts.
    const QString m_storeFolder;

    DdeState m_ddeState;
    PortAssignments m_portAssignments;
    SerialPortScanner m_portScanner;
    ConnectionDoctor m_doctor;
    MainForm m_mainForm;
    PortChoiceMenu m_portMenu;
    ConnectionHelp m_connectionHelp;
    // The modules, each built over those declared before it.
    RS232 m_serial;
    Protocol m_protocol;
    ReadingInterpreter m_reading;
    AcquisitionState m_acqState;
    EntryValidation m_validation;
    Acquisition m_acquisition;
    InstrumentState m_instrumentState;
    InstrumentSetupFile m_setupFile;
    ControlPanel m_controlPanel;
    ParametersFile m_parameters;
    MeasurementFile m_store;
    ListReadings m_listReadings;
    Recorder m_recorder;
    ReadingRecorder m_readingRecorder;
    ListContextMenu *m_listMenu = nullptr;
    DdeCommand m_ddeCommand;
    DdeService m_ddeService;
    InstrumentService m_instrumentService;
    ExitSequence m_exitSequence;
};
