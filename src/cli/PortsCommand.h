// ports: the serial devices present (stable by-id names first, then the plain nodes), the
// devices the user's Com1..Com4 name, and any other device a program holds, or only the devices
// named; for each, which program holds it (the window or a serve), and with --probe whether a
// KV5270 answers there.
#pragma once

struct CliOptions;
class Console;
class Prompts;

// The exit code.
int RunPorts(const CliOptions &options, Console &console, Prompts &prompts);
