// Not a test: saves a picture of the control panel, loaded from the simulated instrument, for a
// look at the layout. Usage: snapshot_panel panel.png
#include "Ctrl5270.h"
#include "InstrumentSetupFile.h"
#include "InstrumentState.h"
#include "Kv5270Simulator.h"
#include "ProgramFont.h"
#include "Protocol.h"
#include "RecordingMainWindow.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QApplication::setFont(ProgramFont());
    Kv5270Simulator simulator;
    simulator.SetPacing(false);
    if (!simulator.Start())
        return 1;
    // Manual range 3 in voltage, AC, beep on, held display.
    simulator.PressKeys(
        {QStringLiteral("AC"), QStringLiteral("BY"), QStringLiteral("AN"), QStringLiteral("R+")});
    RS232 serial;
    RecordingMainWindow window;
    ScriptedPrompts prompts;
    DdeState dde;
    Protocol link(serial, window, prompts, dde);
    InstrumentState state(link);
    QTemporaryDir folder;
    InstrumentSetupFile setup(folder.filePath(QStringLiteral("KV5270.CFG")), state, prompts);
    if (serial.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')) != 0 ||
        state.ReadInstrumentState() != -1)
        return 1;
    Ctrl5270 panel(link, state, setup);
    panel.Load();
    panel.show();
    QTimer::singleShot(1000, &application, [&] {
        panel.grab().save(QString::fromLocal8Bit(argv[1]));
        QApplication::quit();
    });
    return QApplication::exec();
}
