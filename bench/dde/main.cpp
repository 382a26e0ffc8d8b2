// Drives the program's DDE item over a private session bus, as another program would, against
// the simulated instrument: the round trip of a poked "KV5270 S?" at 4800 baud against the wire
// time of the bytes it exchanges, then 200 pokes in a row from each of two clients at once,
// which must all be answered, each with its own reply.
//
// Last line: "poke round trip / wire: R", the median over 50 calls.

#include "Kv5270Simulator.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"
#include "dde/DdeService.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RoundTrips = 50;
constexpr int FloodPokes = 200;
const QString Reading = QStringLiteral("12.34 mV");

// A client on a connection of its own, calling from its own thread.
class Client {
public:
    explicit Client(const QString &name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~Client() { QDBusConnection::disconnectFromBus(m_name); }

    // The reply text, or "" when the call failed.
    QString PokeRequest(const QString &text) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            DdeService::BusName(), DdeService::TopicPath(), QStringLiteral("dde.Topic"),
            QStringLiteral("PokeRequest"));
        call.setArguments({QStringLiteral("ZoneDDE"), text});
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 60000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                          : QString();
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

// Runs work on a thread of its own while the GUI thread serves the calls.
template <class Work> void RunBesideEventLoop(QList<Work> works) {
    QList<QThread *> threads;
    std::atomic<int> left = int(works.size());
    for (Work &work : works) {
        QThread *thread = QThread::create([&work, &left] {
            work();
            // exit, not quit: quit would close the main window, exit sequence and all.
            if (--left == 0)
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        threads << thread;
        thread->start();
    }
    QApplication::exec();
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextStream out(stdout);
    QTextStream err(stderr);

    // A bus of its own: the user's session bus and a running program are never touched.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    if (!bus.waitForReadyRead(10000)) {
        err << "bench-dde: dbus-daemon did not start\n";
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());

    QApplication app(argc, argv);
    Kv5270Simulator simulator; // 4800-baud pacing is its default
    if (!simulator.Start()) {
        err << "bench-dde: " << simulator.ErrorString() << '\n';
        return 1;
    }
    ScriptedPrompts prompts;
    Program program(prompts);
    program.Start();
    program.MainWindow()
        .findChild<QComboBox *>(QStringLiteral("ComboComx"))
        ->setEditText(simulator.TerminalPath());
    if (!program.DdeItemService().Register(QDBusConnection::sessionBus())) {
        err << "bench-dde: " << program.DdeItemService().ErrorString() << '\n';
        return 1;
    }
    out << "simulator on " << simulator.TerminalPath() << ", 4800 baud pacing, private bus\n";

    // Round trips: identity query and reading query out, their replies back, 10 bits a byte.
    simulator.QueueReadings(QStringList(RoundTrips, Reading));
    const qsizetype replyBytes =
        simulator.Panel().Execute(QStringLiteral("I?")).size() + 1 + Reading.size() + 1;
    QList<double> ratios;
    QList<double> milliseconds;
    QString failure;
    RunBesideEventLoop(QList<std::function<void()>>{[&] {
        Client client(QStringLiteral("round-trip"));
        for (int i = 0; i < RoundTrips && failure.isEmpty(); ++i) {
            const qsizetype sentBefore = simulator.ReceivedBytes().size();
            const auto start = Clock::now();
            const QString reply = client.PokeRequest(QStringLiteral("KV5270 S?"));
            const auto elapsed = std::chrono::duration<double>(Clock::now() - start);
            if (reply != QLatin1String("0.01234")) {
                failure = QStringLiteral("round trip %1 answered \"%2\"")
                              .arg(QString::number(i + 1), reply);
                break;
            }
            const qsizetype bytes = simulator.ReceivedBytes().size() - sentBefore + replyBytes;
            const auto wire = std::chrono::duration<double>(bytes * Kv5270Simulator::ByteTime);
            ratios << elapsed / wire;
            milliseconds << elapsed.count() * 1000;
        }
    }});
    if (!failure.isEmpty()) {
        err << "bench-dde: " << failure << '\n';
        return 1;
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(milliseconds.begin(), milliseconds.end());
    out << "poke round trip ms: median " << QString::number(milliseconds.at(RoundTrips / 2), 'f', 1)
        << ", max " << QString::number(milliseconds.last(), 'f', 1) << '\n';

    // Two clients at once, each with a command whose reply names it; the line runs unpaced,
    // since only completeness and order are looked at here.
    simulator.SetPacing(false);
    simulator.ClearRecords();
    struct Flood {
        QString command;
        QString expected;
        int answered = 0;
        int foreign = 0;
    };
    QList<Flood> floods = {{QStringLiteral("KV5270 F?"), QStringLiteral("VOLT")},
                           {QStringLiteral("KV5270 D?"), QStringLiteral("NORMAL")}};
    QList<std::function<void()>> works;
    for (qsizetype k = 0; k < floods.size(); ++k) {
        works << [&floods, k] {
            Flood &flood = floods[k];
            Client client(QStringLiteral("flood-%1").arg(k));
            for (int i = 0; i < FloodPokes; ++i) {
                const QString reply = client.PokeRequest(flood.command);
                if (!reply.isEmpty())
                    ++flood.answered;
                if (reply != flood.expected)
                    ++flood.foreign;
            }
        };
    }
    RunBesideEventLoop(works);
    int lost = 0;
    int mixed = 0;
    for (const Flood &flood : std::as_const(floods)) {
        lost += FloodPokes - flood.answered;
        mixed += flood.foreign;
    }
    const qsizetype commandsSeen = simulator.Commands().size();
    out << "two clients, " << FloodPokes << " pokes each: " << commandsSeen
        << " command lines at the instrument, " << lost << " lost, " << mixed << " mixed\n";

    out << "poke round trip / wire: " << QString::number(ratios.at(RoundTrips / 2), 'f', 3) << '\n';
    bus.terminate();
    bus.waitForFinished();
    return lost == 0 && mixed == 0 && commandsSeen == 4 * FloodPokes ? 0 : 1;
}
