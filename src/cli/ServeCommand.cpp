#include "cli/ServeCommand.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/HeldInstrument.h"
#include "cli/RunSummary.h"
#include "cli/ServeLog.h"
#include "cli/ServeSeries.h"
#include "cli/StopSignals.h"
#include "cli/WindowLink.h"
#include "common/TerminationSignals.h"
#include "dde/InstrumentService.h"
#include "dde/ServeBusName.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <memory>

namespace {

// Why the service cannot start on device, with its code; ExitDone when it can.
int Refusal(Console &console, const QString &port, const QString &device, const QString &name) {
    const QString where = QStringLiteral("%1 (%2)").arg(port, device);
    if (name.isEmpty()) {
        console.Complain(QStringLiteral("the path of %1 is too long for a bus name").arg(where));
        return ExitBadUsage;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        console.Complain(QStringLiteral("no D-Bus session bus: %1 cannot be served").arg(where));
        return ExitOutputFailed;
    }
    if (bus.interface()->isServiceRegistered(name)) {
        console.Complain(QStringLiteral("%1 is served already, as %2 by the process %3")
                             .arg(where, name)
                             .arg(bus.interface()->servicePid(name).value()));
        return ExitPortNotOpened;
    }
    WindowLink window(console);
    if (window.Serves(device)) {
        console.Complain(
            QStringLiteral("the Ampelio window uses %1: serve another port, or close the window")
                .arg(where));
        return ExitPortNotOpened;
    }
    return ExitDone;
}

} // namespace

int RunServe(const CliOptions &options, Console &console, Prompts &prompts) {
    HeldInstrument instrument(console, prompts, options.port);
    DirectLink &direct = instrument.Direct();
    const QString name = ServeBusName::ForDevice(direct.Device());
    if (const int refused = Refusal(console, options.port, direct.Device(), name);
        refused != ExitDone)
        return refused;
    ServeSeries series(instrument);
    // With a pace, serve logs as log does, and ends as a log ends. Its outputs open first, as a
    // log's do: one that cannot be written is said before the service starts.
    std::unique_ptr<ServeLog> log;
    if (options.serveLogs) {
        log = std::make_unique<ServeLog>(options, console, instrument, series);
        if (int code = ExitDone; !log->Open(code))
            return code;
    }
    if (const int opened = instrument.Open(); opened != ExitDone)
        return opened;

    InstrumentService service(instrument, direct.Link(), direct.Dde(), direct.Doctor());
    service.OfferSeries(series);
    service.StartUpFinished();
    QObject::connect(&instrument, &HeldInstrument::ReadingTaken, &service,
                     &InstrumentService::ListReadingAdded);
    // Each series ends with its summary, as a log does.
    RunSummary summary;
    QObject::connect(&series, &SeriesControl::Started, [&summary] { summary = RunSummary(); });
    QObject::connect(&instrument, &HeldInstrument::ReadingTaken,
                     [&summary](const RecordedReading &reading) {
                         if (reading.series)
                             summary.Add(reading);
                     });
    QObject::connect(&series, &SeriesControl::Ended,
                     [&](uint, const QString &reason, const QString &) {
                         if (reason == QLatin1String("failed"))
                             summary.AddFailed();
                         summary.SetMissed(series.Skipped());
                         console.Tell(QStringLiteral("series %1: ").arg(reason) + summary.Text());
                     });
    if (!service.Register(QDBusConnection::sessionBus(), name)) {
        console.Complain(service.ErrorString());
        instrument.Close();
        return ExitPortNotOpened;
    }
    // The name alone on standard output, for a script that starts the service and calls it.
    if (!console.Print(name))
        console.Complain(QStringLiteral("standard output cannot be written: ") +
                         console.OutputError());
    console.Tell(QStringLiteral("serving %1 (%2) on the session bus as %3")
                     .arg(options.port, direct.Device(), name));

    if (log) {
        QObject::connect(log.get(), &ServeLog::Ended, qApp, &QCoreApplication::exit);
        log->Start();
    }

    // A request that came while the port was being opened waits in the blocked signals.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, qApp, &QCoreApplication::quit);
    StopSignals::Unblock();
    int code = QCoreApplication::exec();

    // The clients hear of the series' end, and find the port free, before the name goes; the
    // log ends once no detection is under way.
    series.Stop();
    instrument.Close();
    if (log)
        code = log->Finish(code);
    return code;
}
