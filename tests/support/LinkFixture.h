// The instrument link over a real pseudo-terminal: the simulated instrument, the serial layer, a
// recording stand-in for the main window, scripted prompts and the protocol. Users link
// ampelio_link and kv5270sim.
#pragma once

#include "Kv5270Simulator.h"
#include "RecordingStatus.h"
#include "ScriptedPrompts.h"
#include "link/Protocol.h"

class LinkFixture {
public:
    Kv5270Simulator simulator;
    RS232 serial;
    RecordingStatus window;
    ScriptedPrompts prompts;
    DdeState dde;
    Protocol link{serial, window, prompts, dde};

    // Starts the simulator (at the 4800-baud pace only when asked) and opens its terminal;
    // false when either fails.
    bool Open(bool paced = false) {
        simulator.SetPacing(paced);
        return simulator.Start() &&
               serial.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')) == 0;
    }

    // The command lines the instrument received.
    QStringList Sent() const {
        QStringList sent;
        for (const ReceivedCommand &command : simulator.Commands())
            sent << QString::fromLatin1(command.line);
        return sent;
    }
};
