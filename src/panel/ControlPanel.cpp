/*
 * Handles a click on the instrument picture. It opens the port and detects the instrument, reads
 * the instrument state, then shows the control panel modally and restores the main window once the
 * panel closes. Picture5270Click does the checks and marks the DDE item busy. ShowPanel builds a
 * fresh Ctrl5270 on the stack, forwards its readings to the listener if one is set, and closes the
 * port when the panel returns.
 */
#include "panel/ControlPanel.h"

#include "common/Prompts.h"
#include "common/StatusSink.h"
#include "common/WindowServices.h"
#include "link/InstrumentState.h"
#include "link/Protocol.h"
#include "panel/Ctrl5270.h"

ControlPanel::ControlPanel(StatusSink &status, WindowServices &window, PanelHost &host,
                           Protocol &link, InstrumentState &state, InstrumentSetupFile &setup,
                           Prompts &prompts)
    : m_status(status)
    , m_window(window)
    , m_host(host)
    , m_link(link)
    , m_state(state)
    , m_setup(setup)
    , m_prompts(prompts) {}

void ControlPanel::Picture5270Click() {
    m_status.ClearStatus();
    // Any result but 1 ends the click here, with no message of its own.
    if (m_link.OpenAndDetect() != 1)
        return;
    // Only -1 lets the panel open. Any other result shows the message and gives back the port
    // opened just above.
    if (m_state.ReadInstrumentState() != -1) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                             QStringLiteral("Reading parameters"),
                             QStringLiteral("Can't get a correct instrument state.\r"
                                            "The KV5270 firmware version is perhaps lower than "
                                            "V1.08"));
        m_link.Serial().CloseComPort();
        return;
    }
    // The picture is disabled while the modal panel is shown, so it cannot start a second opening.
    m_host.SetPictureEnabled(false);
    m_window.SetDdeReply(QStringLiteral("BUSY"));
    ShowPanel();
    // In series mode the DDE item keeps "BUSY".
    if (m_host.OneShotChecked())
        m_window.SetDdeReply(QStringLiteral("READY"));
}

void ControlPanel::ShowPanel() {
    Ctrl5270 panel(m_link, m_state, m_setup);
    if (m_readingListener)
        QObject::connect(&panel, &Ctrl5270::ReadingTaken, m_readingListener);
    panel.Load();
    m_prompts.ShowModal(panel);
    // Closing, whatever closed it: the port goes back and the picture can open it again.
    m_link.Serial().CloseComPort();
    m_host.SetPictureEnabled(true);
    m_status.ShowReady();
}
