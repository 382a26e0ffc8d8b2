// Ampelio: remote control of a KV5270 bench multimeter through a serial port.
#include "ProgramMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    return RunProgram();
}
