// The command line's exit codes, for scripts and service managers.
#pragma once

enum ExitCode : int {
    ExitDone = 0,
    ExitPortNotOpened = 2, // the port did not open, or the window holds it
    ExitNoInstrument = 3,  // no KV5270 answered the identity query
    ExitLinkLost = 4,      // the instrument stopped answering, or the link was lost
    ExitOutputFailed = 5,  // the output could not be written
    ExitReplyUnusable = 6, // the instrument's reply could not be used: no reading, or an error
    ExitBadUsage = 64,
};
