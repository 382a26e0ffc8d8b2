// log: readings at a nominal pace (reading k is asked for k intervals after the first, however
// long each took), written as they come, until the count or the duration is reached or a stop
// is requested. The port is the log's alone: the window's own port is refused.
#pragma once

struct CliOptions;
class Console;
class Prompts;

// The exit code.
int RunLog(const CliOptions &options, Console &console, Prompts &prompts);
