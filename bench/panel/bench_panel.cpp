// Measures the control panel against the simulated instrument at the real 4800-baud pace: how
// long one command of the panel takes (the command, the state read, a reading) and how long a
// restore of the instrument setup takes; the command beside its six transactions alone.
#include "LinkFixture.h"
#include "link/InstrumentState.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Commands = 20;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LinkFixture fixture; // its prompts answer Yes to the restore's question
    InstrumentState state(fixture.link);
    QTemporaryDir folder;
    InstrumentSetupFile setup(folder.filePath(QStringLiteral("KV5270.CFG")), state,
                              fixture.prompts);
    if (!fixture.Open(true) || state.ReadInstrumentState() != -1) {
        std::fprintf(stderr, "bench-panel: the simulated instrument did not answer\n");
        return 1;
    }
    Kv5270Simulator &simulator = fixture.simulator;
    Protocol &link = fixture.link;
    Ctrl5270 panel(link, state, setup);
    panel.Load();
    std::printf("simulator on %s, 4800 baud pacing\n", qPrintable(simulator.TerminalPath()));

    auto *beep = panel.findChild<QCheckBox *>(QStringLiteral("BeepMode"));
    QList<double> times;
    for (int i = 0; i < Commands; ++i) {
        const auto start = Clock::now();
        beep->click();
        times << Ms(Clock::now() - start);
    }
    // The same six transactions alone, without the panel's redraw.
    QList<double> bare;
    const QStringList lines = {"BY", "F?", "M?", "R?", "D?", "S?"};
    for (int i = 0; i < Commands; ++i) {
        const auto start = Clock::now();
        for (const QString &line : lines) {
            QString reply;
            if (link.Transact(line, reply) != 1)
                return 1;
        }
        bare << Ms(Clock::now() - start);
    }
    std::sort(times.begin(), times.end());
    std::sort(bare.begin(), bare.end());
    std::printf("%d panel commands (command, state read, reading): median %.1f ms, max %.1f ms; "
                "the six transactions alone: median %.1f ms\n",
                Commands, times.at(Commands / 2), times.last(), bare.at(Commands / 2));

    // Voltage on range 5, then a restore that steps it down to 2: seven commands.
    simulator.SetInput(600);
    QFile file(setup.Path());
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(panel.windowTitle().toUtf8() +
               "\r\nVOLT\r\nDC\r\nAN(MANUEL)\r\n2\r\nBN(BEEP-OFF)\r\n");
    file.close();
    simulator.ClearRecords();
    const auto start = Clock::now();
    panel.findChild<QPushButton *>(QStringLiteral("BoutonRestore"))->click();
    const double restore = Ms(Clock::now() - start);
    std::printf("restore of 7 commands (%lld transactions): %.1f ms, %.1f ms a command\n",
                qlonglong(simulator.Commands().size()), restore, restore / 7);
    return 0;
}
