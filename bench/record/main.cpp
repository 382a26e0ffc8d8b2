// Fills the measurement list to its last lines with the plot window open, then times each of
// the last readings through the path the acquisition takes: the list line, the recorder (the
// line written and handed to the disk) and the plot and statistics, drawing included. The timed
// readings come 50 ms apart with the event loop running between them (a series spaces them a
// second or more), so that each finds the disk and the list done with the one before, as in use.
//
// Usage: bench-record [timed readings, default 200]
// Last line: "ms per reading, recorder + plot at 32767 points: N" (the median).

#include "Acquisition.h"
#include "PlotProbe.h"
#include "Program.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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
    program.ListMenu().ShowPlot();
    ReadingObserver &log = program.ReadingLog();

    const int total = Acquisition::MaxListLines;
    const auto add = [&](int index) {
        const TakenReading taken = Reading(index, index == 0 ? TakenReading::Kind::SeriesFirst
                                                             : TakenReading::Kind::SeriesNext);
        window.AppendListLine(taken.listLine);
        log.ReadingTaken(taken);
    };

    QElapsedTimer clock;
    clock.start();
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
        << ", recording " << (program.Recording().IsOff() ? "off" : "on") << '\n';
    out << "slowest ms " << *std::max_element(costs.begin(), costs.end()) << '\n';
    out << "ms per reading, recorder + plot at 32767 points: "
        << QString::number(Median(costs), 'f', 3) << '\n';
    return program.Recording().IsOff() ? 1 : 0;
}
