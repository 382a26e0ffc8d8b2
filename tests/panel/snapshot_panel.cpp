// Not a test: saves a picture of the control panel, loaded from the simulated instrument, for a
// look at the layout. Usage: snapshot_panel panel.png [command...], the commands setting the
// instrument's front panel first (by default AC coupling, beep on, manual range 3 in voltage).
#include "DarkPalette.h"
#include "LinkFixture.h"
#include "common/ProgramFont.h"
#include "link/InstrumentState.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QApplication::setFont(ProgramFont());
    UseSnapshotTheme();
    LinkFixture fixture;
    if (!fixture.Open())
        return 1;
    QStringList keys = {QStringLiteral("AC"), QStringLiteral("BY"), QStringLiteral("AN"),
                        QStringLiteral("R+")};
    if (argc > 2)
        keys = QApplication::arguments().mid(2);
    fixture.simulator.PressKeys(keys);
    InstrumentState state(fixture.link);
    QTemporaryDir folder;
    InstrumentSetupFile setup(folder.filePath(QStringLiteral("KV5270.CFG")), state,
                              fixture.prompts);
    if (state.ReadInstrumentState() != -1)
        return 1;
    Ctrl5270 panel(fixture.link, state, setup);
    panel.Load();
    panel.show();
    QTimer::singleShot(1000, &application, [&] {
        panel.grab().save(QString::fromLocal8Bit(argv[1]));
        QApplication::quit();
    });
    return QApplication::exec();
}
