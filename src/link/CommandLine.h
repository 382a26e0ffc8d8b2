// Whether a client's text can go to the instrument as one command line.
#pragma once

#include <QString>

// At most 29 characters, each with a code on the line: a character the code page lacks would go
// out as "?", a command the client never wrote ("S" and such a sign would take a reading).
bool FitsCommandLine(const QString &command);

// Why a script's command (the command line's send, the typed interface's Send) cannot go out as
// given, or empty when it can. Besides fitting a command line it holds no character below 32: a
// CR would end the line early and send the rest as a second command, and a DC1 would be taken
// for the end of a reply, leaving every later reply one behind. A command poked into the text
// item goes out as the item's clients have always had it.
QString ScriptCommandRefusal(const QString &command);
