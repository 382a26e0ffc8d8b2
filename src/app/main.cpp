// Ampelio: remote control of a KV5270 bench multimeter through a serial port.
#include "InstrumentPicture.h"
#include "Program.h"
#include "ProgramFont.h"
#include "Prompts.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);

    // A second copy ends at once, without a window and without touching any file.
    SingleInstance instance;
    if (instance.AnotherIsRunning())
        return 0;

    // Caught from here on: a request that comes while the window is being built waits for the
    // event loop instead of ending the program at once.
    TerminationSignals terminationSignals;

    QApplication::setFont(ProgramFont());
    QApplication::setWindowIcon(ProgramIcon());

    QtPrompts prompts;
    Program program(prompts);
    prompts.SetParentWindow(&program.MainWindow());

    QObject::connect(&terminationSignals, &TerminationSignals::Received, &program.MainWindow(),
                     &QWidget::close);

    program.Start();
    return QApplication::exec();
}
