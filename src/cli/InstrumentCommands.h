// read, send, state and identify: one exchange with the instrument, through the running window
// when its port is the device asked for, else through the port itself, opened and closed again.
#pragma once

struct CliOptions;
class Console;
class Prompts;

// The exit code.
int RunInstrumentCommand(const CliOptions &options, Console &console, Prompts &prompts);
