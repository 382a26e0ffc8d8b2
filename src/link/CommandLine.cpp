/*
 * Checks a script's command text before it is sent: first the command-line limits, then control
 * characters.
 */
#include "link/CommandLine.h"

#include "link/RS232.h"
#include "link/Windows1252.h"

#include <algorithm>

bool FitsCommandLine(const QString &command) {
    return command.size() <= RS232::MaxCommandLength &&
           std::all_of(command.cbegin(), command.cend(), Windows1252::HasCode);
}

QString ScriptCommandRefusal(const QString &command) {
    // The fit check runs first, so a text that breaks both rules gets this message. An empty
    // command passes both checks and gets no refusal.
    if (!FitsCommandLine(command))
        return QStringLiteral("a command line holds at most 29 characters, each of the "
                              "Windows-1252 code page");
    if (std::any_of(command.cbegin(), command.cend(), [](QChar c) { return c.unicode() < 32; }))
        return QStringLiteral("a command holds no control character (CR, LF, TAB, DC1 or any "
                              "other below code 32)");
    return {};
}
