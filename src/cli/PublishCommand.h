// publish: the rows of existing recordings on the broker, as a log publishes its own, each file
// from its own position; with --follow the last one's rows as it grows, until a stop is
// requested.
#pragma once

struct CliOptions;
class Console;

// The exit code.
int RunPublish(const CliOptions &options, Console &console);
