// What the connection doctor found when a port did not open, shown in full in a window for as
// long as the status area shows that failure: by a click on the status area, whose tooltip says
// so, and by an entry of the port list's context menu, which the keyboard reaches.
#pragma once

#include "link/ConnectionDoctor.h"

#include <QObject>

#include <optional>

class PortChoiceMenu;
class Prompts;
class StatusArea;

class ConnectionHelp : public QObject {
    Q_OBJECT
public:
    ConnectionHelp(ConnectionDoctor &doctor, StatusArea &status, PortChoiceMenu &portMenu,
                   Prompts &prompts);

    // The diagnosis of the failure that the status area shows, if any.
    const std::optional<Diagnosis> &Shown() const { return m_shown; }
    // Shows it in the doctor's window.
    void Explain();

private:
    StatusArea &m_status;
    Prompts &m_prompts;
    std::optional<Diagnosis> m_shown;
};
