// The log's readings on a local mosquitto broker, with the simulated instrument (unpaced):
//   - latency from a reading taken (its row's time) to its arrival at a subscriber, median and
//     99th percentile, with the CSV file on this machine's disk and on a memory file system
//     (/dev/shm): the difference is what the file's sync costs;
//   - the drain rate of a backlog of 10,000 rows left in the CSV file by an outage;
//   - the log's processor time per reading with and without --mqtt.
//
// Usage: bench-mqtt [readings for the latency] [backlog rows] [readings for the processor time]
//        (defaults 400, 10000 and 2000)

#include "BrokerFixture.h"
#include "CliRun.h"
#include "Kv5270Simulator.h"
#include "record/CsvText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

const QString Prefix = QStringLiteral("bench/mqtt");
const QString ReadingTopic = Prefix + QStringLiteral("/reading");

// Runs the log to its end, the subscriber's lines taken meanwhile; its processor time, or -1 when
// it failed.
double RunLog(const QStringList &arguments, QTextStream &err) {
    const CliRun run = RunCli(arguments);
    if (!run.succeeded) {
        err << "ampelio-cli " << arguments.join(QLatin1Char(' ')) << " failed\n";
        return -1;
    }
    return run.processorSeconds;
}

// Waits until the subscriber has had count readings in all.
bool WaitForReadings(BrokerSubscriber &subscriber, qsizetype count) {
    return QTest::qWaitFor([&] { return subscriber.Arrivals(ReadingTopic).size() >= count; },
                           600000);
}

double Percentile(QList<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qsizetype(fraction * double(values.size() - 1)));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int latencyCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    const int backlogRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int cpuCount = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 2000;

    QTemporaryDir folder;
    BrokerFixture broker;
    if (!broker.Start(folder.path(), {})) {
        err << broker.ErrorString() << '\n';
        return 1;
    }
    Kv5270Simulator simulator;
    simulator.SetPacing(false);
    if (!simulator.Start()) {
        err << simulator.ErrorString() << '\n';
        return 1;
    }
    BrokerSubscriber subscriber;
    if (!subscriber.Start(broker.SubscriberPort(), Prefix)) {
        err << "the subscriber did not start\n";
        return 1;
    }
    const QString url =
        QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.LoggerPort()).arg(Prefix);
    const QStringList port = {"--port", simulator.TerminalPath(), "log"};

    // Latency, the file on the disk and in memory.
    QTemporaryDir memory(QStringLiteral("/dev/shm/bench-mqtt-XXXXXX"));
    for (const auto &[where, csv] :
         {std::pair{QStringLiteral("disk"), folder.filePath(QStringLiteral("latency.csv"))},
          std::pair{QStringLiteral("memory"), memory.filePath(QStringLiteral("latency.csv"))}}) {
        const qsizetype seen = subscriber.Arrivals(ReadingTopic).size();
        if (RunLog(port + QStringList{"--interval", "0.02", "--count",
                                      QString::number(latencyCount), "--csv", csv, "--mqtt", url},
                   err) < 0 ||
            !WaitForReadings(subscriber, seen + latencyCount))
            return 1;
        QList<double> latencies;
        for (const BrokerSubscriber::Arrival &arrival :
             subscriber.Arrivals(ReadingTopic).sliced(seen)) {
            const QJsonObject reading = QJsonDocument::fromJson(arrival.payload).object();
            const QDateTime taken = QDateTime::fromString(
                reading.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
            latencies << arrival.time * 1000.0 - double(taken.toMSecsSinceEpoch());
        }
        out << QStringLiteral("latency, CSV on %1: median %2 ms, p99 %3 ms (%4 readings)\n")
                   .arg(where, -6)
                   .arg(Percentile(latencies, 0.5), 0, 'f', 2)
                   .arg(Percentile(latencies, 0.99), 0, 'f', 2)
                   .arg(latencies.size())
            << Qt::flush;
    }

    // A backlog left by an outage: rows in the file the broker has not had.
    const QString backlog = folder.filePath(QStringLiteral("backlog.csv"));
    QFile file(backlog);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(CsvRecord(ReadingColumns()));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-backlogRows);
    for (int k = 1; k <= backlogRows; ++k)
        file.write(CsvRecord(ReadingFields(MakeRecordedReading(
            QStringLiteral("1.2345 V"), QString::number(k), {}, true, k, start.addSecs(k)))));
    file.close();
    const qsizetype seen = subscriber.Arrivals(ReadingTopic).size();
    if (RunLog(port +
                   QStringList{"--interval", "1", "--count", "2", "--csv", backlog, "--mqtt", url},
               err) < 0 ||
        !WaitForReadings(subscriber, seen + backlogRows))
        return 1;
    const QList<BrokerSubscriber::Arrival> drain = subscriber.Arrivals(ReadingTopic);
    const double drained = drain.at(seen + backlogRows - 1).time - drain.at(seen).time;
    out << QStringLiteral("backlog of %1 rows drained in %2 s: %3 rows/s\n")
               .arg(backlogRows)
               .arg(drained, 0, 'f', 2)
               .arg(double(backlogRows - 1) / drained, 0, 'f', 0)
        << Qt::flush;

    // Processor time per reading.
    const double plain =
        RunLog(port + QStringList{"--interval", "0", "--count", QString::number(cpuCount), "--csv",
                                  folder.filePath(QStringLiteral("plain.csv"))},
               err);
    const double published =
        RunLog(port + QStringList{"--interval", "0", "--count", QString::number(cpuCount), "--csv",
                                  folder.filePath(QStringLiteral("published.csv")), "--mqtt", url},
               err);
    if (plain < 0 || published < 0)
        return 1;
    out << QStringLiteral("processor time a reading: %1 ms without --mqtt, %2 ms with it "
                          "(%3 ms more)\n")
               .arg(plain * 1000 / cpuCount, 0, 'f', 3)
               .arg(published * 1000 / cpuCount, 0, 'f', 3)
               .arg((published - plain) * 1000 / cpuCount, 0, 'f', 3);
    return 0;
}
