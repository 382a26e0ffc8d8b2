// serve: the instrument as a headless service. Holds the port for as long as it runs and
// serves org.ampelio.Instrument1 and org.ampelio.Series1 on /org/ampelio/Ampelio under the
// device's own bus name (ServeBusName), until SIGINT, SIGTERM or SIGHUP: then the running
// series ends, the name is dropped and the port released. With a pace it also logs (ServeLog),
// and ends as a log ends.
#pragma once

struct CliOptions;
class Console;
class Prompts;

// The exit code.
int RunServe(const CliOptions &options, Console &console, Prompts &prompts);
