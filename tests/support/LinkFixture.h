// The instrument link over a real pseudo-terminal: the simulated instrument, the serial layer on
// the terminal calls of System (a stand-in may add what a pseudo-terminal cannot do), a recording
// stand-in for the status lines, scripted prompts and the protocol. Users link ampelio_link and
// kv5270sim.
#pragma once

#include "Kv5270Simulator.h"
#include "RecordingStatus.h"
#include "ScriptedPrompts.h"
#include "link/PortSystem.h"
#include "link/Protocol.h"

template <class System> class LinkFixtureOn {
public:
    Kv5270Simulator simulator;
    System system;
    RS232 serial{system};
    RecordingStatus window;
    ScriptedPrompts prompts;
    DdeState dde;
    Protocol link{serial, window, prompts, dde};

    // Starts the simulator (at the 4800-baud pace only when asked) and gives the link its
    // terminal as the port; false, with the simulator's ErrorString(), when it cannot start.
    bool Start(bool paced = false) {
        simulator.SetPacing(paced);
        if (!simulator.Start())
            return false;
        link.SetPort(simulator.TerminalPath());
        return true;
    }

    // Opens the started simulator's terminal as the link does; false when it cannot.
    bool OpenTerminal() {
        return serial.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')) == 0;
    }

    // Start(), then OpenTerminal(); false when either fails.
    bool Open(bool paced = false) { return Start(paced) && OpenTerminal(); }

    // The command lines the instrument received, in order.
    QStringList Sent() const {
        QStringList sent;
        for (const ReceivedCommand &command : simulator.Commands())
            sent << QString::fromLatin1(command.line);
        return sent;
    }
};

// The link on the real terminal calls.
using LinkFixture = LinkFixtureOn<TermiosPortSystem>;
