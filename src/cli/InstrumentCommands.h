// read, send, state and identify: one exchange with the instrument, through the serve that holds
// the device asked for or the running window whose port it is, else through the port itself,
// opened and closed again.
#pragma once

struct CliOptions;
class Console;
class Prompts;

// The exit code.
int RunInstrumentCommand(const CliOptions &options, Console &console, Prompts &prompts);
