// The handling of a command that a client poked into the DDE item: the model name, then either
// "S?" (a one-shot measurement) or any other instrument command; the reply goes back into the
// item, and no message box is shown on the way.
#pragma once

#include "acquisition/Acquisition.h"
#include "common/StatusSink.h"
#include "common/WindowServices.h"
#include "dde/ClientAccess.h"
#include "dde/DdeItem.h"
#include "link/DdeState.h"
#include "link/Protocol.h"
#include "link/RS232.h"

class DdeCommand {
public:
    DdeCommand(DdeItem &item, StatusSink &status, WindowServices &window, Protocol &protocol,
               RS232 &serial, Acquisition &acquisition, DdeState &dde);

    // The Change of ZoneDDE when the program is not writing it: reads the item, carries the
    // command out and writes the reply.
    void HandleDdeCommand();

    // While the program starts, a command would act on a program that is not there yet: a
    // reading put into the list would be counted as stored when start-up resets the flags.
    // Until then every command is answered "ERR 02" at once, touching neither the port, the
    // list nor the status area.
    void SetStarting(bool starting) { m_starting = starting; }

    // The command text of a poke: blanks (spaces only) removed at both ends, then each letter in
    // upper case where the line's code page has that capital.
    static QString Normalized(const QString &poked);

private:
    void Carry(const QString &text, ClientBusy busy);
    void Reply(const QString &text) { m_window.SetDdeReply(text); }

    DdeItem &m_item;
    StatusSink &m_status;
    WindowServices &m_window;
    Protocol &m_protocol;
    RS232 &m_serial;
    Acquisition &m_acquisition;
    DdeState &m_dde;
    bool m_starting = false;
};
