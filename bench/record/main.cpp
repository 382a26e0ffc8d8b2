// Fills the measurement list to its last lines with the plot window open, then times each of
// the last readings through the path the acquisition takes: the list line, the recorder (the
// line written and handed to the disk) and the plot and statistics, drawing included. The timed
// readings come 50 ms apart with the event loop running between them (a series spaces them a
// second or more), so that each finds the disk and the list done with the one before, as in use.
// Then, with the list full, times each zoom (a notch of the wheel, in, then out again) and each
// step of a drag from the event to the plot drawn again; and the first opening of the plot
// window, which opens its library.
//
// Usage: bench-record [timed readings, default 200]
// Lines: "zoom ms at 32767 points: median N, slowest N", the same for "pan"; last line:
// "ms per reading, recorder + plot at 32767 points: N" (the median).

#include "PlotProbe.h"
#include "ScriptedPrompts.h"
#include "acquisition/Acquisition.h"
#include "app/program/Program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A reading that wanders like the simulator's, and now and then crosses a threshold.
TakenReading Reading(int index, TakenReading::Kind kind) {
    const double value = 1.2345 * (1 + 0.004 * std::sin(index / 300.0)) + 0.0002 * (index % 7);
    TakenReading taken;
    taken.kind = kind;
    taken.reading = QString::number(value, 'f', 4) + QStringLiteral(" V");
    taken.mark = index % 500 == 0 ? QStringLiteral(" +") : QString();
    taken.listLine =
        QString::number(value, 'f', 4) + QLatin1Char('\t') + QString::number(index) + taken.mark;
    return taken;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Milliseconds from the user's action to the plot painted again.
template <class Action> double UntilDrawn(PaintCounter &counter, Action &&action) {
    const int before = counter.paints;
    QElapsedTimer clock;
    clock.start();
    action();
    while (counter.paints == before && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

void Report(QTextStream &out, const char *what, const QList<double> &costs) {
    out << what << " ms at 32767 points: median " << QString::number(Median(costs), 'f', 2)
        << ", slowest " << QString::number(*std::max_element(costs.begin(), costs.end()), 'f', 2)
        << " (" << costs.size() << " steps)\n";
}

void TimeZoomAndPan(QWidget *plot, QTextStream &out) {
    QWidget *viewport = PlotProbe::View(plot)->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    const QPointF middle = PlotProbe::PlotArea(plot).center();
    const auto wheel = [&](int notches) {
        QWheelEvent event(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    const auto mouse = [&](QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // From all readings in view down to a few hundred, and back.
    QList<double> zooms;
    for (const int notches : {1, -1}) {
        for (int step = 0; step < 20; ++step)
            zooms << UntilDrawn(counter, [&] { wheel(notches); });
    }
    Report(out, "zoom", zooms);
    QList<double> pans;
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    for (int step = 1; step <= 40; ++step)
        pans << UntilDrawn(counter, [&] {
            mouse(QEvent::MouseMove, middle - QPointF(5 * step, 0), Qt::LeftButton);
        });
    mouse(QEvent::MouseButtonRelease, middle - QPointF(200, 0), Qt::NoButton);
    Report(out, "pan", pans);
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The recordings go to a folder of the benchmark's own, on the same disk as the build.
    QTemporaryDir dataHome(QDir::currentPath() + QStringLiteral("/bench-record-XXXXXX"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    QTextStream out(stdout);

    bool given = true;
    const int timed = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&given) : 200;
    if (!given || timed < 1 || timed > 10000) {
        QTextStream(stderr) << "usage: bench-record [timed readings from 1 to 10000]\n";
        return 2;
    }

    ScriptedPrompts prompts;
    Program program(prompts);
    program.Start();
    MainForm &window = program.MainWindow();
    QElapsedTimer clock;
    clock.start();
    program.ListMenu().ShowPlot();
    out << "first plot opened in " << clock.elapsed() << " ms, its library loaded\n";
    ReadingObserver &log = program.TakenReadings();

    const int total = Acquisition::MaxListLines;
    const auto add = [&](int index) {
        const TakenReading taken = Reading(index, index == 0 ? TakenReading::Kind::SeriesFirst
                                                             : TakenReading::Kind::SeriesNext);
        window.AppendListLine(taken.listLine);
        log.ReadingTaken(taken);
    };

    clock.restart();
    for (int index = 0; index < total - timed; ++index)
        add(index);
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    out << "filled " << (total - timed) << " readings in " << clock.elapsed() << " ms\n";

    // The whole cost, and its parts: the list line, the recorder with the plot's bookkeeping,
    // and the turn of the event loop in which the list and the plot draw themselves.
    QList<double> costs, listCosts, recordCosts, drawCosts;
    for (int index = total - timed; index < total; ++index) {
        const TakenReading taken = Reading(index, TakenReading::Kind::SeriesNext);
        clock.restart();
        window.AppendListLine(taken.listLine);
        const qint64 listed = clock.nsecsElapsed();
        log.ReadingTaken(taken);
        const qint64 recorded = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 drawn = clock.nsecsElapsed();
        costs << drawn / 1e6;
        listCosts << listed / 1e6;
        recordCosts << (recorded - listed) / 1e6;
        drawCosts << (drawn - recorded) / 1e6;
        // Between readings the event loop runs, as it does between the ticks of a series.
        QEventLoop gap;
        QTimer::singleShot(50, &gap, &QEventLoop::quit);
        gap.exec();
    }
    out << "median ms: list line " << Median(listCosts) << ", recorder and plot data "
        << Median(recordCosts) << ", drawing " << Median(drawCosts) << '\n';
    out << "list lines " << window.ListCount() << ", plot points "
        << PlotProbe::Points(program.ListMenu().Plot(), QStringLiteral("Measurements")).size()
        << ", recording " << (program.Recordings().IsOff() ? "off" : "on") << '\n';
    out << "slowest ms " << *std::max_element(costs.begin(), costs.end()) << '\n';
    TimeZoomAndPan(program.ListMenu().Plot(), out);
    out << "ms per reading, recorder + plot at 32767 points: "
        << QString::number(Median(costs), 'f', 3) << '\n';
    return program.Recordings().IsOff() ? 1 : 0;
}
