// What a reading costs a script, against the simulated instrument at the real pace of 4800 baud:
//   - one `ampelio-cli read` process a reading, the port opened and the instrument detected each
//     time;
//   - the same through an `ampelio-cli serve` that holds the port (no detection);
//   - a D-Bus client calling Measure on that serve in a loop;
//   - a loop holding the port itself with the program's serial layer, the bound for all of them.
// Each figure is the wall time per reading, median and mean over the run.
//
// Usage: dbus-run-session -- bench-serve [readings]   (default 200)

#include "Kv5270Simulator.h"
#include "Silent.h"
#include "link/PortSystem.h"
#include "link/Protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds per reading, sorted; empty when a reading failed.
QList<double> Timed(int readings, const std::function<bool()> &reading) {
    QList<double> times;
    for (int n = 0; n < readings; ++n) {
        const Clock::time_point start = Clock::now();
        if (!reading())
            return {};
        times << std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::sort(times.begin(), times.end());
    return times;
}

void Report(QTextStream &out, const char *what, const QList<double> &times) {
    if (times.isEmpty()) {
        out << what << ": failed\n";
        return;
    }
    double sum = 0;
    for (const double time : times)
        sum += time;
    out << what << ": median " << QString::number(times.at(times.size() / 2), 'f', 1)
        << " ms, mean " << QString::number(sum / times.size(), 'f', 1) << " ms a reading\n";
}

bool ReadProcess(const QString &port) {
    QProcess read;
    read.start(QStringLiteral(AMPELIO_CLI), {"--port", port, "read"});
    return read.waitForFinished(60000) && read.exitStatus() == QProcess::NormalExit &&
           read.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const int readings = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    Kv5270Simulator simulator;
    simulator.SetPacing(true);
    simulator.SetWandering(false);
    if (!simulator.Start() || !QDBusConnection::sessionBus().isConnected()) {
        out << "needs the simulator and a session bus (run under dbus-run-session)\n";
        return 1;
    }
    const QString port = simulator.TerminalPath();

    {
        TermiosPortSystem system;
        RS232 serial(system);
        Silent silent;
        DdeState dde;
        Protocol link(serial, silent, silent, dde);
        link.SetPort(port);
        if (link.OpenAndDetect() != 1) {
            out << "the simulator does not answer\n";
            return 1;
        }
        QString reading;
        Report(out, "a loop holding the port",
               Timed(readings, [&] { return link.QueryMeasure(reading) == 1; }));
        serial.CloseComPort();
    }
    Report(out, "one read process a reading", Timed(readings, [&] { return ReadProcess(port); }));

    QProcess serve;
    serve.start(QStringLiteral(AMPELIO_CLI), {"--port", port, "serve"});
    if (!serve.waitForReadyRead(60000)) {
        out << "serve did not start: " << serve.readAllStandardError() << '\n';
        return 1;
    }
    const QString name = QString::fromUtf8(serve.readLine()).trimmed();
    QDBusInterface instrument(name, QStringLiteral("/org/ampelio/Ampelio"),
                              QStringLiteral("org.ampelio.Instrument1"),
                              QDBusConnection::sessionBus());
    Report(out, "Measure on serve in a loop", Timed(readings, [&] {
               return instrument.call(QStringLiteral("Measure")).type() ==
                      QDBusMessage::ReplyMessage;
           }));
    Report(out, "one read process a reading, through serve",
           Timed(readings, [&] { return ReadProcess(port); }));
    serve.terminate();
    serve.waitForFinished();
    return 0;
}
