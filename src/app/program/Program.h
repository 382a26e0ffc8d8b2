// The composition root: owns the program-wide state and the main window, wires them together
// and runs the start-up sequence.
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionState.h"
#include "acquisition/EntryValidation.h"
#include "app/ports/ConnectionHelp.h"
#include "app/ports/PortChoiceMenu.h"
#include "app/program/CloseRequests.h"
#include "app/program/ExitSequence.h"
#include "app/program/ReadingRecorder.h"
#include "app/window/ListContextMenu.h"
#include "app/window/MainForm.h"
#include "app/window/SpokenEvents.h"
#include "app/window/WatchedPrompts.h"
#include "common/AppFilePath.h"
#include "dde/DdeCommand.h"
#include "dde/DdeService.h"
#include "dde/InstrumentService.h"
#include "dde/WindowInstrument.h"
#include "link/ConnectionDoctor.h"
#include "link/DdeState.h"
#include "link/InstrumentState.h"
#include "link/PortAssignments.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "link/Reading.h"
#include "link/SerialPortScanner.h"
#include "panel/ControlPanel.h"
#include "panel/InstrumentSetupFile.h"
#include "record/ListReadings.h"
#include "record/Recorder.h"
#include "storage/MeasurementFile.h"
#include "storage/ParametersFile.h"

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
    CloseRequests &EndRequests() { return m_closeRequests; }
    DdeState &DdeFlags() { return m_ddeState; }
    RS232 &SerialPort() { return m_serial; }
    Protocol &LinkProtocol() { return m_protocol; }
    AcquisitionState &AcquisitionFlags() { return m_acqState; }
    EntryValidation &EntryChecks() { return m_validation; }
    Acquisition &AcquisitionModule() { return m_acquisition; }
    // The parameters file, written by the exit sequence with MemoParameters.
    ParametersFile &ParameterFile() { return m_parameters; }
    // The Store button's click, which the exit sequence also runs; its outcome tells whether
    // the exit may go on.
    MeasurementFile &MeasurementStore() { return m_store; }
    // The D-Bus service of the DDE item; main registers it on the session bus.
    DdeService &DdeItemService() { return m_ddeService; }
    // The typed interface for scripts; main registers it on the session bus too.
    InstrumentService &TypedService() { return m_instrumentService; }
    PortAssignments &PortAssignmentList() { return m_portAssignments; }
    // The recording of every reading; storing the list and a normal exit tell it so.
    Recorder &Recordings() { return m_recorder; }
    ListReadings &ListedReadings() { return m_listReadings; }
    // Where the acquisition tells of each reading it puts into the list.
    ReadingObserver &TakenReadings() { return m_readingRecorder; }
    ListContextMenu &ListMenu() { return *m_listMenu; }
    ConnectionHelp &ConnectionHelper() { return m_connectionHelp; }

private:
    // Every connection between the window, the modules and the services (ProgramWiring.cpp).
    void Wire();
    void RecordingStatus(const QString &text);
    PlotThresholds Thresholds() const;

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
    SpokenEvents m_spokenEvents;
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
    WindowInstrument m_windowInstrument;
    InstrumentService m_instrumentService;
    ExitSequence m_exitSequence;
};
