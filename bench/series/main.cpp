// Runs a timed series (60 readings 1 s apart unless told otherwise) through the program's own
// main window, acquisition and serial layer against the simulated instrument at 4800 baud, and
// measures how far each reading query lies from its nominal time at the instrument's end.
//
// Usage: bench-series [count]
// Last line: "series drift ms: MAX END", the largest and the last distance in milliseconds.

#include "Kv5270Simulator.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

constexpr int DelaySeconds = 1;

template <class Widget> Widget *Child(QWidget &window, const char *name) {
    return window.findChild<Widget *>(QLatin1String(name));
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    bool countGiven = true;
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&countGiven) : 60;
    if (!countGiven || count < 2 || count > 9999) {
        err << "usage: bench-series [count from 2 to 9999]\n";
        return 2;
    }

    Kv5270Simulator simulator;
    if (!simulator.Start()) {
        err << "simulator: " << simulator.ErrorString() << '\n';
        return 1;
    }
    simulator.SetPacing(true);

    ScriptedPrompts prompts;
    QTemporaryDir filesFolder;
    Program program(prompts, filesFolder.path());
    program.Start();
    prompts.shown.clear(); // the first start's parameters messages
    MainForm &window = program.MainWindow();
    Child<QComboBox>(window, "ComboComx")->setEditText(simulator.TerminalPath());
    Child<QCheckBox>(window, "OneShootOption")->setChecked(false);
    Child<QLineEdit>(window, "ZCompteMesures")->setText(QString::number(count));
    Child<QLineEdit>(window, "ZTemps2Mesures")->setText(QString::number(DelaySeconds));

    out << "series of " << count << " readings, " << DelaySeconds << " s apart, simulator at "
        << simulator.TerminalPath() << '\n';
    out.flush();
    Child<QPushButton>(window, "BoutonRun")->click();

    // The series runs on the event loop; wait for its end with a generous margin.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (program.AcquisitionFlags().AcqRunning != -1)
            loop.quit();
    });
    poll.start(100);
    QTimer::singleShot(std::chrono::seconds(count * DelaySeconds + 30), &loop, &QEventLoop::quit);
    loop.exec();

    if (!prompts.shown.isEmpty()) {
        err << "unexpected message box: " << prompts.Messages().join(QStringLiteral("; ")) << '\n';
        return 1;
    }
    if (program.AcquisitionFlags().AcqRunning == -1) {
        err << "the series did not end in time\n";
        return 1;
    }

    QList<std::chrono::steady_clock::time_point> times;
    for (const ReceivedCommand &command : simulator.Commands()) {
        if (command.line == "S?")
            times << command.time;
    }
    if (times.size() != count) {
        err << "expected " << count << " reading queries, the instrument saw " << times.size()
            << '\n';
        return 1;
    }

    double maxDrift = 0.0;
    double lastDrift = 0.0;
    for (int k = 0; k < times.size(); ++k) {
        const auto nominal = times.first() + k * std::chrono::seconds(DelaySeconds);
        const double drift = std::chrono::duration<double, std::milli>(times[k] - nominal).count();
        lastDrift = std::abs(drift);
        maxDrift = std::max(maxDrift, lastDrift);
        if ((k + 1) % 10 == 0 || k + 1 == times.size())
            out << "reading " << (k + 1) << ": " << QString::number(drift, 'f', 2) << " ms\n";
    }
    out << "series drift ms: " << QString::number(maxDrift, 'f', 2) << ' '
        << QString::number(lastDrift, 'f', 2) << '\n';
    return 0;
}
