// The instrument setup file KV5270.CFG: six lines (the panel's title, function, coupling mode,
// range kind, range number, beep) saved from the state codes, and restored by sending the first
// two characters of the stored names back to the instrument.
#pragma once

#include "link/InstrumentState.h"

#include <QString>

class Prompts;

// Where a restore sends its commands: the control panel, which refreshes itself after each.
class CommandSender {
public:
    virtual ~CommandSender() = default;
    virtual void SendCommand(const QString &Order) = 0;
};

class InstrumentSetupFile {
public:
    // codes are read at each save and, during a restore, after the "AN" command. Temporary
    // files that an earlier run's save left beside path are removed.
    InstrumentSetupFile(const QString &path, const InstrumentCodes &codes, Prompts &prompts);

    QString Path() const { return m_path; }

    // Replaces the file with the current setup; nothing when no function is known. A failed
    // write keeps the earlier file whole (unless the folder takes no new file, when the file is
    // written in place) and says so, as a failed opening does.
    void SaveInstrumentSetup(const QString &panelTitle);
    // Reads the file, asks the user, then sends the stored setup through panel.
    void RestoreInstrumentSetup(const QString &panelTitle, CommandSender &panel);

private:
    QString m_path;
    const InstrumentCodes &m_codes;
    Prompts &m_prompts;
};
