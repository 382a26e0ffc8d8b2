/*
 * Builds every part in declaration order, each over the ones built before it, then has Wire
 * connect them, and Start runs the start-up steps. The DDE command handler stays in its starting
 * state from the constructor until Start has shown the window and offered the unstored readings.
 * Only after that are the close requests and the typed service told that start-up is over.
 * Thresholds feeds the list menu's plots, and RecordingStatus is where the recorder reports.
 */
#include "app/program/Program.h"

#include "app/program/StoreList.h"
#include "common/NumberText.h"
#include "storage/ChooserFolder.h"

#include <cstdio>

// The close lambda reaches m_mainForm only when it is called, so it may be built before the window
// it closes.
Program::Program(Prompts &prompts, const QString &filesFolder, const PortPlaces &places)
    // A window that the exit has closed already is not asked again.
    : m_closeRequests([this] { return m_mainForm.isHidden() || m_mainForm.close(); })
    , m_prompts(prompts, m_closeRequests)
    , m_storeFolder(ChooserFolder(filesFolder))
    , m_portAssignments(places.assignmentsFile)
    , m_portScanner(places.scanner)
    , m_doctor(&m_portAssignments)
    , m_mainForm(m_prompts)
    , m_spokenEvents(m_mainForm)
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
    , m_store(m_mainForm, m_prompts, m_storeFolder)
    , m_recorder(Recorder::DefaultFolder(), m_listReadings,
                 [this](const QString &text) { RecordingStatus(text); })
    , m_readingRecorder(m_recorder, m_listReadings, m_mainForm, m_mainForm, m_protocol, m_acqState)
    , m_ddeCommand(m_mainForm, m_mainForm, m_mainForm, m_protocol, m_serial, m_acquisition,
                   m_ddeState)
    , m_ddeService(m_mainForm)
    , m_windowInstrument(m_mainForm, m_mainForm, m_acquisition, m_protocol)
    , m_instrumentService(m_windowInstrument, m_protocol, m_ddeState, m_doctor)
    , m_exitSequence(
          m_mainForm, m_acquisition, m_acqState, m_validation,
          [this] { return StoreList(m_store, m_acqState, m_recorder, m_mainForm.Status()); },
          m_parameters, m_protocol, m_serial, m_prompts) {
    // Set before Wire connects the DDE item, so the handler is in its starting state from its
    // first command on.
    m_ddeCommand.SetStarting(true);
    Wire();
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

    // Shown before the recovery question below, so that box appears over a visible window.
    m_mainForm.ShowCentred();

    m_recorder.Purge(QDateTime::currentDateTime());
    m_readingRecorder.OfferUnstored(m_prompts, m_reading, m_acqState);

    // Start-up is declared over last, after the recovery question, so a close request that came
    // while it was asked is held until here.
    m_ddeCommand.SetStarting(false);
    m_closeRequests.StartUpFinished();
    m_instrumentService.StartUpFinished();
}

void Program::RecordingStatus(const QString &text) {
    std::fprintf(stderr, "Ampelio: %s\n", qPrintable(text));
    m_mainForm.ShowStatus(text);
}

// A threshold is set only when its box is checked: Max checked with 12.5 typed gives maximum 12.5.
// An unchecked one keeps PlotThresholds' default.
PlotThresholds Program::Thresholds() const {
    PlotThresholds thresholds;
    if (m_mainForm.MaxThresholdChecked())
        thresholds.maximum = TextToDouble(m_mainForm.EntryText(EntryBox::Max));
    if (m_mainForm.MinThresholdChecked())
        thresholds.minimum = TextToDouble(m_mainForm.EntryText(EntryBox::Min));
    return thresholds;
}
