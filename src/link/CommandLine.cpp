#include "CommandLine.h"

#include "RS232.h"
#include "Windows1252.h"

#include <algorithm>

bool FitsCommandLine(const QString &command) {
    return command.size() <= RS232::MaxCommandLength &&
           std::all_of(command.cbegin(), command.cend(), Windows1252::HasCode);
}
