// ampelio-cli run to its end by a benchmark, with the processor time it took by the kernel's own
// accounting.
#pragma once

#include <QStringList>

struct CliRun {
    bool started = false;
    bool succeeded = false;      // ended by itself with status 0
    double processorSeconds = 0; // user and system
};

// Runs AMPELIO_CLI with arguments, its standard output discarded; this thread's event loop keeps
// running meanwhile, so that the benchmark takes what it watches (a subscriber's lines) as it
// comes.
CliRun RunCli(const QStringList &arguments);
