// Runs ampelio-cli's log against the simulated instrument at the real pace of 4800 baud and
// measures, at the instrument's end of the line:
//   - the rate of "log --interval 0" against the line's own limit for the reply length (the
//     bytes of "S?" and CR, the reply and its DC1 at 10 bits a byte);
//   - how far each reading query of "log --interval 0.2" lies from its nominal time, over the
//     run (the largest distance, and the mean of the first and last fifty: no growth);
//   - the command line's processor time per reading in both runs.
//
// Usage: bench-cli [readings back to back] [readings 0.2 s apart]   (defaults 300 and 300)

#include "CliRun.h"
#include "Kv5270Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool ok = false;
    double cpuSeconds = 0;
    QList<Clock::time_point> readingTimes; // "S?" at the instrument
    double replyBytes = 0;                 // mean reply length, DC1 included
};

// Runs the command line to its end with the simulator on a fresh terminal; its processor time
// from the kernel's own accounting.
Run LogRun(const QString &interval, int count, QTextStream &err) {
    Run run;
    Kv5270Simulator simulator;
    simulator.SetPacing(true);
    // Readings of one length, as a steady quantity gives.
    simulator.SetWandering(false);
    if (!simulator.Start()) {
        err << "simulator: " << simulator.ErrorString() << '\n';
        return run;
    }
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("log.csv"));
    const CliRun log = RunCli({"--port", simulator.TerminalPath(), "log", "--interval", interval,
                               "--count", QString::number(count), "--csv", csv});
    if (!log.started) {
        err << "cannot start " << AMPELIO_CLI << '\n';
        return run;
    }
    if (!log.succeeded) {
        err << "ampelio-cli log --interval " << interval << " failed\n";
        return run;
    }
    run.cpuSeconds = log.processorSeconds;
    for (const ReceivedCommand &command : simulator.Commands()) {
        if (command.line == "S?")
            run.readingTimes << command.time;
    }
    // The reply of each row as the instrument sent it, and its DC1.
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return run;
    const QList<QByteArray> rows = file.readAll().trimmed().split('\n').mid(1);
    double bytes = 0;
    for (const QByteArray &row : rows)
        bytes += row.trimmed().split(',').value(5).size() + 1;
    run.replyBytes = rows.isEmpty() ? 0 : bytes / double(rows.size());
    run.ok = run.readingTimes.size() == count && rows.size() == count;
    if (!run.ok)
        err << "expected " << count << " readings, the instrument saw " << run.readingTimes.size()
            << " and the file holds " << rows.size() << '\n';
    return run;
}

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int fastCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    const int pacedCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    if (fastCount < 2 || pacedCount < 100) {
        err << "usage: bench-cli [readings back to back, 2 or more] [readings 0.2 s apart, 100 "
               "or more]\n";
        return 2;
    }

    const Run fast = LogRun(QStringLiteral("0"), fastCount, err);
    if (!fast.ok)
        return 1;
    const double rate =
        (fastCount - 1) /
        std::chrono::duration<double>(fast.readingTimes.last() - fast.readingTimes.first()).count();
    // The command line, CR included, and the reply with its DC1, each byte 10 bits at 4800 baud.
    const double lineBytes = 3 + fast.replyBytes;
    const double lineLimit = 4800.0 / 10.0 / lineBytes;
    out << QStringLiteral("log --interval 0: %1 readings/s, line limit %2 readings/s (%3 bytes "
                          "a reading): %4 of the limit\n")
               .arg(rate, 0, 'f', 2)
               .arg(lineLimit, 0, 'f', 2)
               .arg(lineBytes, 0, 'f', 1)
               .arg(rate / lineLimit, 0, 'f', 3);
    out << QStringLiteral("log --interval 0: %1 ms processor time a reading\n")
               .arg(fast.cpuSeconds * 1000 / fastCount, 0, 'f', 3);

    const Run paced = LogRun(QStringLiteral("0.2"), pacedCount, err);
    if (!paced.ok)
        return 1;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(200));
    QList<double> drifts;
    for (int k = 0; k < paced.readingTimes.size(); ++k)
        drifts << Milliseconds(paced.readingTimes.at(k) - (paced.readingTimes.first() + k * step));
    QList<double> distances;
    for (const double drift : std::as_const(drifts))
        distances << std::abs(drift);
    std::sort(distances.begin(), distances.end());
    const double largest = distances.last();
    const double percentile99 = distances.at(int(0.99 * (distances.size() - 1)));
    const auto mean = [](const QList<double> &values) {
        double sum = 0;
        for (const double value : values)
            sum += value;
        return sum / double(values.size());
    };
    out << QStringLiteral("log --interval 0.2: %1 ms processor time a reading\n")
               .arg(paced.cpuSeconds * 1000 / pacedCount, 0, 'f', 3);
    out << QStringLiteral(
               "log --interval 0.2, %1 readings: largest drift %2 ms (99th percentile %5 "
               "ms); mean drift of the first 50 %3 ms, of the last 50 %4 ms\n")
               .arg(pacedCount)
               .arg(largest, 0, 'f', 2)
               .arg(mean(drifts.mid(0, 50)), 0, 'f', 2)
               .arg(mean(drifts.mid(drifts.size() - 50)), 0, 'f', 2)
               .arg(percentile99, 0, 'f', 2);
    return 0;
}
