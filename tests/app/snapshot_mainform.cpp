// Not a test: saves a picture of the started main window (and of the whole screen, and of a
// real message box with a long title) for a look at the layout.
// Usage: snapshot_mainform window.png [screen.png [messagebox.png]]
#include "DarkPalette.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"
#include "app/window/QtPrompts.h"
#include "common/ProgramFont.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // Without an output path there is nothing to save, so the program exits with code 2 before it
    // builds any window.
    if (argc < 2)
        return 2;
    QApplication::setFont(ProgramFont());
    UseSnapshotTheme();
    ScriptedPrompts prompts;
    // The program runs on scripted prompts, while the message box further down goes through a real
    // QtPrompts, so only that one box appears on the screen.
    Program program(prompts);
    program.Start();
    MainForm &window = program.MainWindow();
    // The status lines, list lines and list title are filled in by hand, so the picture shows the
    // layout with content in it and not an empty window.
    window.ShowStatus(QStringLiteral("Opening Com1 in progress..."));
    window.ShowStatus(QStringLiteral("Searching instrument..."));
    window.ShowStatus(QStringLiteral("Instrument present"));
    window.ShowStatus(QStringLiteral("Acquisition in progress.."));
    window.AppendListLine(QStringLiteral("0.01234\t1"));
    window.AppendListLine(QStringLiteral("0.01236\t2"));
    window.SetListTitle(QStringLiteral("MEASUREMENTS (V)"));
    // The one-second wait lets the started window be laid out and painted before it is grabbed.
    QTimer::singleShot(1000, &application, [&] {
        window.grab().save(QString::fromLocal8Bit(argv[1]));
        if (argc > 2)
            window.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]));
        if (argc > 3) {
            // This timer is armed before MessageBox is called, so it fires from the event loop of
            // the modal box that is then showing. It grabs the box and closes it, which lets
            // MessageBox return.
            QTimer::singleShot(500, &application, [&] {
                if (QWidget *box = QApplication::activeModalWidget()) {
                    box->grab().save(QString::fromLocal8Bit(argv[3]));
                    box->close();
                }
            });
            QtPrompts real;
            real.SetParentWindow(&window);
            real.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                            QStringLiteral("Delay between two successive measures"),
                            QStringLiteral("Check whether the value isn't too low."));
        }
        // Quitting here ends exec once every requested picture is saved.
        QApplication::quit();
    });
    return QApplication::exec();
}
