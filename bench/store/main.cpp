// Stores a full measurement list (32767 lines, the most the list holds) with a header into a
// file on the local disk through the program's own store routine, several times, and reports
// the median time.
//
// Usage: bench-store [runs]
// Last line: "store ms for 32767 lines: N", the median in milliseconds.

#include "ScriptedPrompts.h"
#include "acquisition/Acquisition.h"
#include "app/program/Program.h"
#include "common/NumberText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    bool runsGiven = true;
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&runsGiven) : 15;
    if (!runsGiven || runs < 1 || runs > 1000) {
        err << "usage: bench-store [runs from 1 to 1000]\n";
        return 2;
    }

    // Beside the benchmark, so on the disk of the build tree rather than in a memory file system.
    QTemporaryDir folder(QDir(QCoreApplication::applicationDirPath()).filePath("store-XXXXXX"));
    if (!folder.isValid()) {
        err << "cannot make a folder beside the benchmark\n";
        return 1;
    }
    ScriptedPrompts prompts;
    Program program(prompts, folder.path());
    program.Start();
    prompts.shown.clear(); // the first start's parameters messages

    MainForm &window = program.MainWindow();
    constexpr int Lines = Acquisition::MaxListLines;
    for (int k = 1; k <= Lines; ++k)
        window.AppendListLine(GeneralNumberFormat(k * 1.0e-3 + 0.123456789) + QLatin1Char('\t') +
                              QString::number(k));
    window.SetListTitle(QStringLiteral("MEASUREMENTS (V)"));

    const QString path = folder.filePath(QStringLiteral("bench.msu"));
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(path);
        prompts.answers = {PromptAnswer::Yes};
        prompts.inputs = {QStringLiteral("Bench run")};
        QElapsedTimer timer;
        timer.start();
        const StoreOutcome outcome = program.MeasurementStore().SaveMeasurements(path);
        times << timer.nsecsElapsed() / 1.0e6;
        QFile file(path);
        if (outcome != StoreOutcome::Stored || !file.open(QIODevice::ReadOnly) ||
            file.readAll().count("\r\n") != Lines + 4) {
            err << "the store failed or the file is incomplete: "
                << prompts.Messages().join(QStringLiteral("; ")) << '\n';
            return 1;
        }
        out << "run " << (run + 1) << ": " << QString::number(times.last(), 'f', 2) << " ms\n";
    }
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2
                              ? times.at(times.size() / 2)
                              : (times.at(times.size() / 2 - 1) + times.at(times.size() / 2)) / 2;
    out << "store ms for " << Lines << " lines: " << QString::number(median, 'f', 2) << '\n';
    return 0;
}
