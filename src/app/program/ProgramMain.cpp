#include "app/program/ProgramMain.h"

#include "app/program/Program.h"
#include "app/program/SingleInstance.h"
#include "app/window/InstrumentPicture.h"
#include "app/window/QtPrompts.h"
#include "common/ProgramFont.h"
#include "common/TerminationSignals.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

#include <cstdio>

namespace {

// A session that ends asks first: the exit sequence may ask the user, and a window that stays
// open cancels the logout. While the program waits for the user (start-up, a box, the exit's
// own questions), the logout is cancelled and the request acted on once the user is done.
void CloseWithSession(CloseRequests &requests, QSessionManager &session) {
    if (!session.allowsInteraction())
        return;
    if (!requests.MayActNow()) {
        requests.Request();
        session.cancel();
    } else if (!requests.ActNow()) {
        session.cancel();
    }
    session.release();
}

} // namespace

int RunProgram() {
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

    if (!program.DdeItemService().Register(QDBusConnection::sessionBus()))
        std::fprintf(stderr, "Ampelio: other programs cannot reach the instrument (%s).\n",
                     qPrintable(program.DdeItemService().ErrorString()));
    else if (!program.TypedService().Register(QDBusConnection::sessionBus()))
        std::fprintf(stderr, "Ampelio: scripts cannot reach the typed interface (%s).\n",
                     qPrintable(program.TypedService().ErrorString()));

    // Shutdown, logout and Ctrl+C close the main window like the user would, exit sequence
    // included, once the program may be closed.
    QObject::connect(&terminationSignals, &TerminationSignals::Received, &program.EndRequests(),
                     &CloseRequests::Request);
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, &program.EndRequests(),
        [&program](QSessionManager &session) { CloseWithSession(program.EndRequests(), session); });

    program.Start();
    const int code = QApplication::exec();
    // The event loop ends only once the main window has closed: a normal exit, so the list
    // has nothing left to give back at the next start.
    program.Recordings().NormalExit();
    return code;
}
