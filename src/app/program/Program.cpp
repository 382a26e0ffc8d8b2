#include "app/program/Program.h"

#include "app/program/PanelWiring.h"
#include "app/program/StoreWiring.h"
#include "common/NumberText.h"
#include "storage/ChooserFolder.h"

#include <QComboBox>

#include <cstdio>

Program::Program(Prompts &prompts, const QString &filesFolder, const PortPlaces &places)
    // A window that the exit has closed already is not asked again.
    : m_closeRequests([this] { return m_mainForm.isHidden() || m_mainForm.close(); })
    , m_prompts(prompts, m_closeRequests)
    , m_storeFolder(ChooserFolder(filesFolder))
    , m_portAssignments(places.assignmentsFile)
    , m_portScanner(places.scanner)
    , m_doctor(&m_portAssignments)
    , m_mainForm(m_prompts)
    , m_portMenu(m_mainForm.PortList(), m_portAssignments, m_portScanner, m_prompts)
    , m_connectionHelp(m_doctor, m_mainForm.Status(), m_portMenu, m_prompts)
    , m_protocol(m_serial, m_mainForm, m_prompts, m_ddeState)
    , m_validation(m_mainForm, m_prompts, m_acqState)
    , m_acquisition(m_mainForm, m_mainForm, m_mainForm, m_protocol, m_serial, m_reading,
                    m_validation, m_prompts, m_ddeState, m_acqState)
    , m_instrumentState(m_protocol)
    , m_setupFile(JoinPath(filesFolder, QStringLiteral("KV5270.CFG")), m_instrumentState, m_prompts)
    , m_controlPanel(m_mainForm, m_mainForm, m_mainForm, m_protocol, m_instrumentState, m_setupFile,
                     m_prompts)
    , m_parameters(m_mainForm, m_prompts, JoinPath(filesFolder, QStringLiteral("KV5270.PAR")),
                   SiteFilePath(QStringLiteral("KV5270.PAR")))
    , m_store(m_mainForm, m_prompts, m_acqState, m_storeFolder)
    , m_recorder(Recorder::DefaultFolder(), m_listReadings,
                 [this](const QString &text) { RecordingStatus(text); })
    , m_readingRecorder(m_recorder, m_listReadings, m_mainForm, m_protocol, m_acqState)
    , m_ddeCommand(m_mainForm, m_mainForm, m_mainForm, m_protocol, m_serial, m_acquisition,
                   m_ddeState)
    , m_ddeService(m_mainForm)
    , m_instrumentService(m_mainForm, m_mainForm, m_acquisition, m_protocol, m_serial, m_ddeState,
                          m_doctor)
    , m_exitSequence(
          m_mainForm, m_acquisition, m_acqState, m_validation,
          [this] { return StoreList(m_store, m_recorder, m_mainForm.Status()); }, m_parameters,
          m_protocol, m_serial, m_prompts) {
    m_serial.UseAssignments(&m_portAssignments);
    m_serial.SetReplyTimeoutMs(RS232::ReplyTimeoutMsFromEnvironment());
    m_protocol.UseDoctor(&m_doctor);
    // The link opens the port list's text as chosen or typed, whatever changed it.
    QObject::connect(&m_mainForm.PortList(), &QComboBox::currentTextChanged, &m_mainForm,
                     [this](const QString &port) { m_protocol.SetPort(port); });
    m_ddeCommand.SetStarting(true);
    ConnectAcquisition();
    ConnectControlPanel(m_mainForm, m_controlPanel);
    ConnectStore(m_mainForm, m_store, m_recorder);
    ConnectRecording();
    ConnectDde();
    ConnectExit();
    m_closeRequests.WatchMainWindow(m_mainForm);
}

void Program::Start() {
    m_acqState.AcqRunning = 0;
    m_mainForm.FillMainFormText();
    m_parameters.RestoParameters();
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

    m_recorder.Purge(QDateTime::currentDateTime());
    m_readingRecorder.OfferUnstored(m_prompts, m_reading, m_acqState);

    m_ddeCommand.SetStarting(false);
    m_closeRequests.StartUpFinished();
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
    m_acquisition.SetReadingObserver(&m_readingRecorder);
    QObject::connect(&m_mainForm, &MainForm::ListCleared, &m_mainForm,
                     [this] { m_readingRecorder.ListCleared(); });
    m_listMenu = new ListContextMenu(
        m_mainForm.MeasurementList(), m_listReadings, m_prompts, [this] { return Thresholds(); },
        m_storeFolder);
}

void Program::RecordingStatus(const QString &text) {
    std::fprintf(stderr, "Ampelio: %s\n", qPrintable(text));
    m_mainForm.ShowStatus(text);
}

PlotThresholds Program::Thresholds() const {
    PlotThresholds thresholds;
    if (m_mainForm.MaxThresholdChecked())
        thresholds.maximum = TextToDouble(m_mainForm.EntryText(EntryBox::Max));
    if (m_mainForm.MinThresholdChecked())
        thresholds.minimum = TextToDouble(m_mainForm.EntryText(EntryBox::Min));
    return thresholds;
}
