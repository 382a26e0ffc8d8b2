// Start-up time: from the start of a process to its first window mapped on the X display, for
// the program and for a bare Qt window built beside it, in alternation so that both meet the
// same load on the machine; and the processor time each took until then (all its threads), which
// a loaded machine disturbs far less. Also the bare window linked to Qt Charts and to Qt SVG (what
// the program saves by loading them only with the first plot) and with a line of text (what the
// font database costs any window with text). Each program starts as a user's would: its own folder
// with its parameters file (so no first-start message), fresh per-user folders, the session bus of
// the benchmark.
//
// Usage (needs an X display and a session bus):
//   xvfb-run -a dbus-run-session -- build/bin/bench-startup [rounds] [earlier build of Ampelio]
// Lines: "median ms to the shown window: NAME N (processor N)" for each program.
// Last line: "start-up, program against bare window: R" (the ratio of the medians).

#include "ProgramProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <poll.h>

namespace {

struct Contender {
    QString name;
    QString program;
    // Copied into a folder of its own with a parameters file (the program, not the bare window).
    bool ownFolder = false;
};

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

class Display {
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        // Told of every window mapped on the root: an application's first window.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    bool IsOpen() const { return !xcb_connection_has_error(m_connection); }

    void Drain() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Waits for an application window to be mapped; false past the deadline.
    bool WaitForMap(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped =
                    (event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
                std::free(event);
                if (mapped)
                    return true;
            }
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::max<qint64>(1, milliseconds - clock.elapsed())));
        }
        return false;
    }

private:
    xcb_connection_t *m_connection;
};

struct Start {
    // Milliseconds from the start to the mapped window, and of processor time until then; -1
    // when no window came.
    double wall = -1;
    double processor = -1;
};

// The processor time of all the process' threads so far, in milliseconds.
double ProcessorTime(qint64 pid) {
    double nanoseconds = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            nanoseconds += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e6;
}

Start TimeToWindow(const Contender &contender, Display &display) {
    QTemporaryDir folder;
    QTemporaryDir runtime;
    QTemporaryDir data;
    const QString program =
        contender.ownFolder ? ProgramProcess::Copy(folder, contender.program) : contender.program;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_DATA_HOME", data.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    display.Drain();
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Start start;
    if (display.WaitForMap(30000)) {
        start.wall = clock.nsecsElapsed() / 1e6;
        start.processor = ProcessorTime(process.processId());
    }
    process.kill();
    process.waitForFinished();
    return start;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    bool given = true;
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&given) : 20;
    if (!given || rounds < 1) {
        QTextStream(stderr) << "usage: bench-startup [rounds] [earlier build of Ampelio]\n";
        return 2;
    }
    Display display;
    if (!display.IsOpen()) {
        QTextStream(stderr) << "bench-startup: no X display (run it under xvfb-run -a)\n";
        return 2;
    }

    QList<Contender> contenders = {
        {QStringLiteral("program"), QStringLiteral(AMPELIO_EXE), true},
        {QStringLiteral("bare window"), QStringLiteral(BARE_WINDOW), false},
        {QStringLiteral("bare window + Qt Charts"), QStringLiteral(BARE_WINDOW_CHARTS), false},
        {QStringLiteral("bare window + Qt SVG"), QStringLiteral(BARE_WINDOW_SVG), false},
        {QStringLiteral("bare window + text"), QStringLiteral(BARE_WINDOW_TEXT), false}};
    if (argc > 2)
        contenders.append(
            {QStringLiteral("earlier program"), QString::fromLocal8Bit(argv[2]), true});

    // One start each first, so that every library is in the page cache for all of them.
    for (const Contender &contender : std::as_const(contenders))
        TimeToWindow(contender, display);
    std::map<QString, QList<double>> times;
    std::map<QString, QList<double>> processor;
    for (int round = 0; round < rounds; ++round) {
        // Each round in another order, so that none always follows the same one.
        for (qsizetype i = 0; i < contenders.size(); ++i) {
            const Contender &contender = contenders.at((i + round) % contenders.size());
            const Start start = TimeToWindow(contender, display);
            if (start.wall < 0) {
                QTextStream(stderr)
                    << "bench-startup: no window from " << contender.program << '\n';
                return 1;
            }
            times[contender.name] << start.wall;
            processor[contender.name] << start.processor;
        }
    }
    for (const Contender &contender : std::as_const(contenders))
        out << "median ms to the shown window: " << contender.name << ' '
            << QString::number(Median(times[contender.name]), 'f', 1) << " (processor "
            << QString::number(Median(processor[contender.name]), 'f', 1) << ")\n";
    const auto cost = [&](const char *name) {
        const QString linked = QStringLiteral("bare window + ") + QLatin1String(name);
        const QString bare = QStringLiteral("bare window");
        return QString::number(Median(times[linked]) - Median(times[bare]), 'f', 1) +
               QStringLiteral(" (processor ") +
               QString::number(Median(processor[linked]) - Median(processor[bare]), 'f', 1) +
               QLatin1Char(')');
    };
    out << "at start-up costs, ms: Qt Charts " << cost("Qt Charts") << ", Qt SVG " << cost("Qt SVG")
        << ", a line of text " << cost("text") << '\n';
    const auto ratio = [](std::map<QString, QList<double>> &measured) {
        return QString::number(Median(measured[QStringLiteral("program")]) /
                                   Median(measured[QStringLiteral("bare window")]),
                               'f', 2);
    };
    out << "processor time, program against bare window: " << ratio(processor) << '\n';
    out << "start-up, program against bare window: " << ratio(times) << '\n';
    return 0;
}
