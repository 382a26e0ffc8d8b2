// Ampelio: remote control of a KV5270 bench multimeter through a serial port.
#include "InstrumentPicture.h"
#include "Program.h"
#include "ProgramFont.h"
#include "QtPrompts.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

#include <cstdio>

namespace {

// A session that ends asks first: the exit sequence may ask the user, and a window that stays
// open cancels the logout.
void CloseWithSession(QWidget &window, QSessionManager &session) {
    if (!session.allowsInteraction())
        return;
    const bool closed = window.close();
    if (!closed)
        session.cancel();
    session.release();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);

    // A second copy brings the running one to the front and ends, without a window and
    // without touching any file.
    SingleInstance instance;
    if (instance.AnotherIsRunning()) {
        DdeService::ActivateRunningInstance(QDBusConnection::sessionBus());
        return 0;
    }

    // Caught from here on: a request that comes while the window is being built waits for the
    // event loop instead of ending the program at once.
    TerminationSignals terminationSignals;

    QApplication::setFont(ProgramFont());
    QApplication::setWindowIcon(ProgramIcon());

    QtPrompts prompts;
    Program program(prompts);
    prompts.SetParentWindow(&program.MainWindow());

    if (!program.DdeBus().Register(QDBusConnection::sessionBus()))
        std::fprintf(stderr, "Ampelio: other programs cannot reach the instrument (%s).\n",
                     qPrintable(program.DdeBus().ErrorString()));
    else if (!program.InstrumentBus().Register(QDBusConnection::sessionBus()))
        std::fprintf(stderr, "Ampelio: scripts cannot reach the typed interface (%s).\n",
                     qPrintable(program.InstrumentBus().ErrorString()));

    // Shutdown, logout and Ctrl+C close the main window like the user would, exit sequence
    // included.
    QObject::connect(&terminationSignals, &TerminationSignals::Received, &program.MainWindow(),
                     &QWidget::close);
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &program.MainWindow(),
        [&program](QSessionManager &session) { CloseWithSession(program.MainWindow(), session); });

    program.Start();
    const int code = QApplication::exec();
    // The event loop ends only once the main window has closed: a normal exit, so the list
    // has nothing left to give back at the next start.
    program.Recording().NormalExit();
    return code;
}
