// What the modules need of the main window besides its status lines: the DDE item's replies, the
// locking of the entry controls while a measurement holds the port, and the system's beep.
#pragma once

#include <QString>

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Puts text into the DDE item without it being taken as a command.
    virtual void SetDdeReply(const QString &text) = 0;
    virtual void LockMainControls() = 0;
    virtual void UnlockMainControls() = 0;
    // Calls the user to a question that stops a series.
    virtual void Beep() = 0;
};
