// What the typed interface needs of whoever holds the instrument: the window opens its port
// around each client's command and puts a measurement into its list; a headless service keeps
// the port open and detects the instrument once, and again after a lost link.
#pragma once

#include "acquisition/ReadingObserver.h"
#include "dde/ClientAccess.h"
#include "dde/ClientSession.h"

#include <functional>

class InstrumentAccess {
public:
    virtual ~InstrumentAccess() = default;

    // Whether a client's command must be refused now: the program is starting (starting), or
    // its own work holds the port.
    virtual ClientBusy Busy(bool starting) const = 0;
    // Runs work with the instrument detected on the open port; work returns false when its
    // transaction failed.
    virtual ClientSessionOutcome Run(const std::function<bool()> &work) = 0;
    // A one-shot measurement, in taken when Done.
    virtual ClientSessionOutcome Measure(TakenReading &taken) = 0;
};
