// Whether a client's text can go to the instrument as one command line.
#pragma once

#include <QString>

// At most 29 characters, each with a code on the line: a character the code page lacks would go
// out as "?", a command the client never wrote ("S" and such a sign would take a reading).
bool FitsCommandLine(const QString &command);
