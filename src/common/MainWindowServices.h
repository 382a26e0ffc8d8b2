// What the instrument link and the acquisition need of the main window: its status area, the
// DDE item writer and the locking of the entry controls.
#pragma once

#include <QString>

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Prints text as the next line of the status area.
    virtual void ShowStatus(const QString &text) = 0;
    void ShowReady() { ShowStatus(QStringLiteral("Ready")); }
    // Erases every status line; the next one goes to the top-left corner.
    virtual void ClearStatus() = 0;
    // Paints the main window at once, so that status lines show during a blocking wait.
    virtual void RepaintNow() = 0;
    // Puts text into the DDE item without it being taken as a command.
    virtual void SetDdeReply(const QString &text) = 0;
    virtual void LockMainControls() = 0;
    virtual void UnlockMainControls() = 0;
};
