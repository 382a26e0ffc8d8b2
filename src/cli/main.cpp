// ampelio-cli: the KV5270 read, driven and logged from a shell, a script or a service, with no
// display and no widget library.
#include "cli/CliOptions.h"
#include "cli/CliPrompts.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InstrumentCommands.h"
#include "cli/LogCommand.h"
#include "cli/PortsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/ServeCommand.h"
#include "cli/StopSignals.h"
#include "common/DurableWrite.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char *argv[]) {
    // Before any thread exists, so that every thread keeps them blocked; a log takes them only
    // while it waits.
    StopSignals::Block();
    // A closed pipe on standard output is an output that cannot be written, told by its code.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ampelio-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPELIO_VERSION));

    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
    if (!parsed.usageError.isEmpty()) {
        WriteAll(STDERR_FILENO,
                 "ampelio-cli: " + parsed.usageError.toUtf8() + "\nTry 'ampelio-cli --help'.\n");
        return ExitBadUsage;
    }
    if (!parsed.options) {
        return WriteAll(STDOUT_FILENO, parsed.output.toUtf8()) ? ExitDone : ExitOutputFailed;
    }
    const CliOptions &options = *parsed.options;

    Console console;
    if (options.quiet)
        console.EnableQuiet();
    if (options.trace)
        console.EnableTrace();
    CliPrompts prompts(console);
    int code = ExitDone;
    if (options.command == CliOptions::Command::Log) {
        StopSignals::CatchAsStopRequest();
        code = RunLog(options, console, prompts);
    } else if (options.command == CliOptions::Command::Serve) {
        // It takes the signals through its event loop once it serves.
        code = RunServe(options, console, prompts);
    } else if (options.command == CliOptions::Command::Ports) {
        StopSignals::Unblock();
        code = RunPorts(options, console, prompts);
    } else if (options.command == CliOptions::Command::Publish) {
        StopSignals::CatchAsStopRequest();
        code = RunPublish(options, console);
    } else {
        // A single exchange ends at once on a signal, as any short command does.
        StopSignals::Unblock();
        code = RunInstrumentCommand(options, console, prompts);
    }
    if (!console.Finish() && code == ExitDone) {
        console.Complain(QStringLiteral("standard output cannot be written: ") +
                         console.OutputError());
        code = ExitOutputFailed;
    }
    return code;
}
