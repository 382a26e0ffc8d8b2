// Ampelio: remote control of a KV5270 bench multimeter through a serial port.
#include "app/program/ProgramMain.h"
#include "common/ProductName.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // The per-user data folder (~/.local/share/Ampelio, no organisation folder above it) and
    // the X11 window class follow the program's name, whatever its command is called. Wayland
    // knows the window by its desktop entry.
    QCoreApplication::setApplicationName(ProductName());
    QGuiApplication::setDesktopFileName(QStringLiteral(AMPELIO_APP_ID));
    QApplication application(argc, argv);
    return RunProgram();
}
