// State of the DDE item that the other modules read: whether a poked command is being carried out.
#pragma once

#include <QtGlobal>

struct DdeState {
    // -1 while a poked command is carried out, else 0. While it is not 0 the link and the
    // acquisition show no message box; failures reach the client as "ERR" texts (or D-Bus
    // errors, for the typed interface) instead.
    qint16 DdeActive = 0;
};
