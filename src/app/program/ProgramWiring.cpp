// How the program fits together: every connection between the main window, the modules and the
// services, in one place.
//
// The event model. Everything runs on the one GUI thread. The main window turns each user event
// into a signal (RunClicked, EntryChanged, QueryUnload, ...) and knows none of the modules; the
// modules know the window only through the views they are given (AcquisitionView, StorageView,
// the status lines), and call into it directly. Writing a control through a view raises the same
// signal a user's edit does (an entry's Change, the one-shot box's Click), so a module's write
// comes back here as an event, in the order the user's would. A transaction with the instrument
// blocks the thread until its reply or its time-out (the status lines are painted before it), so
// what arrives meanwhile waits in the event queue; message boxes run nested event loops, in which
// a D-Bus client finds the port held by a series or the start-up unfinished and is told so.
#include "app/program/Program.h"
#include "app/program/StoreList.h"

#include <QComboBox>

void Program::Wire() {
    // The link's own helpers: where the user's port names are, and who explains a failed opening.
    m_serial.UseAssignments(&m_portAssignments);
    m_serial.SetReplyTimeoutMs(RS232::ReplyTimeoutMsFromEnvironment());
    m_protocol.UseDoctor(&m_doctor);
    // The link opens the port list's text as chosen or typed, whatever changed it.
    QObject::connect(&m_mainForm.PortList(), &QComboBox::currentTextChanged, &m_mainForm,
                     [this](const QString &port) { m_protocol.SetPort(port); });

    // The series settings and the measurement buttons.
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

    // The instrument picture opens the control panel.
    QObject::connect(&m_mainForm, &MainForm::PictureClicked, &m_mainForm,
                     [this] { m_controlPanel.Picture5270Click(); });

    // Each reading taken goes to the recording and the list's readings; the list's context menu
    // exports and plots them; storing the list is one step, whoever asks for it.
    m_acquisition.AddReadingObserver(m_readingRecorder);
    // A screen reader hears each reading and each failure, the focus staying where it is.
    m_acquisition.AddReadingObserver(m_spokenEvents);
    QObject::connect(&m_mainForm, &MainForm::FailureShown, &m_mainForm,
                     [this](const QString &line) { m_spokenEvents.FailureShown(line); });
    QObject::connect(&m_mainForm, &MainForm::ListCleared, &m_mainForm,
                     [this] { m_readingRecorder.ListCleared(); });
    m_listMenu = new ListContextMenu(
        m_mainForm.MeasurementList(), m_listReadings, m_prompts, m_mainForm.Status(),
        [this] { return Thresholds(); }, m_storeFolder);
    QObject::connect(&m_mainForm, &MainForm::StoreClicked, &m_mainForm,
                     [this] { StoreList(m_store, m_acqState, m_recorder, m_mainForm.Status()); });

    // The DDE item: a poked text is a command; every text the item takes is the D-Bus topic's.
    QObject::connect(&m_mainForm, &MainForm::DdeItemChanged, &m_mainForm,
                     [this] { m_ddeCommand.HandleDdeCommand(); });
    QObject::connect(&m_mainForm, &MainForm::DdeItemTextChanged, &m_ddeService.Topic(),
                     &DdeTopic::ItemTextChanged);
    // A second start of the program raises this one's window.
    QObject::connect(&m_ddeService.Application(), &DdeApplication::ActivateRequested, &m_mainForm,
                     [this] {
                         if (m_mainForm.isMinimized())
                             m_mainForm.showNormal();
                         m_mainForm.raise();
                         m_mainForm.activateWindow();
                     });
    // The typed interface's Reading signal: every reading of the list and of the control panel.
    QObject::connect(&m_listReadings, &ListReadings::ReadingAdded, &m_instrumentService,
                     &InstrumentService::ListReadingAdded);
    m_controlPanel.SetReadingListener(
        [this](const QString &reading) { m_instrumentService.PanelReadingTaken(reading); });

    // A close of the main window runs the exit sequence, which may cancel it; while it runs,
    // every other close request waits for its outcome.
    QObject::connect(&m_mainForm, &MainForm::QueryUnload, &m_mainForm, [this](bool &cancel) {
        const CloseRequests::ExitRunning running(m_closeRequests);
        cancel = m_exitSequence.QueryUnload();
    });
    m_closeRequests.WatchMainWindow(m_mainForm);
}
