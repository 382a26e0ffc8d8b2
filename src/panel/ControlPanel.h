// Opening and closing the control panel from the instrument picture of the main window: the
// port is opened and the state read first; while the panel is shown the picture is disabled
// and the DDE item reads "BUSY".
#pragma once

#include <QString>

#include <functional>

class InstrumentSetupFile;
class InstrumentState;
class Prompts;
class Protocol;
class StatusSink;
class WindowServices;

// What the panel's opening needs of the main window's controls.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Picture5270
    virtual void SetPictureEnabled(bool enabled) = 0;
    // OneShootOption
    virtual bool OneShotChecked() const = 0;
};

class ControlPanel {
public:
    ControlPanel(StatusSink &status, WindowServices &window, PanelHost &host, Protocol &link,
                 InstrumentState &state, InstrumentSetupFile &setup, Prompts &prompts);

    // The Click of Picture5270: shows the panel and returns once it is closed.
    void Picture5270Click();
    // Told of each reading the panel takes, as the instrument sent it.
    void SetReadingListener(std::function<void(const QString &)> listener) {
        m_readingListener = std::move(listener);
    }

private:
    void ShowPanel();

    StatusSink &m_status;
    WindowServices &m_window;
    PanelHost &m_host;
    Protocol &m_link;
    InstrumentState &m_state;
    InstrumentSetupFile &m_setup;
    Prompts &m_prompts;
    std::function<void(const QString &)> m_readingListener;
};
