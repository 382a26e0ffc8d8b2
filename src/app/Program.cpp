/*
 * Builds every module of the program as members of Program, wires the main window's signals to
 * them and runs the start-up sequence. The constructor only builds and connects; Start resets the
 * program-wide flags, shows the window and then offers any list left unstored. Thresholds turns
 * the main window's checked threshold boxes into levels for the list menu. RecordingOff reports a
 * recorder failure both on stderr and in the status area.
 */
#include "Program.h"

#include "NumberText.h"
#include "PanelWiring.h"
#include "StoreWiring.h"

#include <cstdio>

// Members are built in their order in Program.h, whatever the order of this list. Reordering them
// there can hand a module a reference to a member not yet built.
Program::Program(Prompts &prompts, const QString &filesFolder, const PortPlaces &places)
    : m_prompts(prompts)
    , m_portAssignments(places.assignmentsFile)
    , m_portScanner(places.scanner)
    , m_doctor(&m_portAssignments)
    , m_mainForm(prompts)
    , m_portMenu(m_mainForm.PortList(), m_portAssignments, m_portScanner, prompts)
    , m_protocol(m_serial, m_mainForm, prompts, m_ddeState)
    , m_validation(m_mainForm, prompts, m_acqState)
    , m_acquisition(m_mainForm, m_mainForm, m_protocol, m_serial, m_reading, m_validation, prompts,
                    m_ddeState, m_acqState)
    , m_instrumentState(m_protocol)
    , m_setupFile(JoinPath(filesFolder, QStringLiteral("KV5270.CFG")), m_instrumentState, prompts)
    , m_controlPanel(m_mainForm, m_mainForm, m_protocol, m_instrumentState, m_setupFile, prompts)
    , m_parameters(m_mainForm, prompts, JoinPath(filesFolder, QStringLiteral("KV5270.PAR")))
    , m_store(m_mainForm, prompts, m_acqState, filesFolder)
    , m_recorder(Recorder::DefaultFolder(), [this](const QString &reason) { RecordingOff(reason); })
    , m_readingRecorder(m_recorder, m_listReadings, m_mainForm, m_mainForm, m_protocol,
                        m_acqState)
    , m_ddeCommand(m_mainForm, m_mainForm, m_protocol, m_serial, m_acquisition, m_ddeState)
    , m_ddeService(m_mainForm)
    , m_instrumentService(m_mainForm, m_mainForm, m_acquisition, m_protocol, m_serial, m_ddeState,
                          m_doctor)
    , m_exitSequence(m_mainForm, m_mainForm, m_acquisition, m_acqState, m_validation, m_store,
                     m_parameters, m_protocol, m_serial, prompts) {
    // These are set once every member exists, before any signal is connected.
    m_serial.UseAssignments(&m_portAssignments);
    m_protocol.UseDoctor(&m_doctor);
    // The lambdas capture this, so every connection is made only after all the modules they call
    // have been built.
    ConnectAcquisition();
    ConnectControlPanel(m_mainForm, m_controlPanel);
    ConnectStore(m_mainForm, m_store, m_recorder);
    ConnectRecording();
    ConnectDde();
    ConnectExit();
}

void Program::Start() {
    // AcqRunning is cleared before the window's texts are filled and the parameters restored.
    m_acqState.AcqRunning = 0;
    m_mainForm.FillMainFormText();
    m_parameters.RestoParameters();
    // These flags are cleared after RestoParameters has run, whatever the restoring did to them.
    m_acqState.ListNotSaved = 0;
    m_mainForm.DdeWriting = 0;
    m_validation.ValidationBusy = 0;
    m_ddeState.DdeActive = 0;
    m_protocol.InstrumentPresent = 0;
    // Restored texts raise the change flags; they are no user's edits.
    m_validation.MaxChanged = 0;
    m_validation.MinChanged = 0;
    m_validation.CountChanged = 0;
    m_validation.DelayChanged = 0;

    m_mainForm.ShowCentred();

    // The window is shown before the purge and the offer, so any prompt of the offer comes with
    // the window on screen.
    m_recorder.Purge(QDateTime::currentDateTime());
    m_readingRecorder.OfferUnstored(m_prompts, m_reading, m_acqState);
    // This is called last, once the offer has returned.
    m_instrumentService.StartUpFinished();
}

void Program::ConnectAcquisition() {
    QObject::connect(&m_mainForm, &MainForm::RunClicked, &m_mainForm,
                     [this] { m_acquisition.BoutonRunClick(); });
    QObject::connect(&m_mainForm, &MainForm::OneShotClicked, &m_mainForm,
                     [this] { m_acquisition.OneShootOptionClick(); });
    QObject::connect(&m_mainForm, &MainForm::TimerTick, &m_mainForm,
                     [this] { m_acquisition.AcquisitionTick(); });
    QObject::connect(&m_mainForm, &MainForm::EntryChanged, &m_mainForm,
                     [this](EntryBox box) { m_validation.OnChange(box); });
    QObject::connect(&m_mainForm, &MainForm::EntryLostFocus, &m_mainForm,
                     [this](EntryBox box) { m_validation.OnLostFocus(box); });
    QObject::connect(&m_mainForm, &MainForm::EntryEnterPressed, &m_mainForm,
                     [this](EntryBox box) { m_validation.OnEnterPressed(box); });
}

void Program::ConnectRecording() {
    // The acquisition reports each reading it lists to the reading recorder, and a cleared list is
    // passed on to it as well.
    m_acquisition.SetReadingObserver(&m_readingRecorder);
    QObject::connect(&m_mainForm, &MainForm::ListCleared, &m_mainForm,
                     [this] { m_readingRecorder.ListCleared(); });
    // The menu gets a callback rather than values, so it reads the thresholds as they are whenever
    // it asks.
    m_listMenu = new ListContextMenu(m_mainForm.MeasurementList(), m_listReadings, m_prompts,
                                     [this] { return Thresholds(); });
}

// Called through the recorder's callback; the same text goes to stderr with a program prefix and
// to the status area.
void Program::RecordingOff(const QString &reason) {
    const QString text = QStringLiteral("Recording is off: ") + reason;
    std::fprintf(stderr, "Ampelio: %s\n", qPrintable(text));
    m_mainForm.ShowStatus(text);
}

// An unchecked box leaves its threshold unset, so no line is drawn for it and it does not widen
// the value axis.
PlotThresholds Program::Thresholds() const {
    PlotThresholds thresholds;
    if (m_mainForm.MaxThresholdChecked())
        thresholds.maximum = TextToDouble(m_mainForm.EntryText(EntryBox::Max));
    if (m_mainForm.MinThresholdChecked())
        thresholds.minimum = TextToDouble(m_mainForm.EntryText(EntryBox::Min));
    return thresholds;
}
