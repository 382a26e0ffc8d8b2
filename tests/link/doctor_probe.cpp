// Not a test: runs the connection doctor on one device name as the program does after a port
// failed to open, with its status line on standard output and its advice on standard error.
// tst_connectiondoctor starts it as another user. Usage: doctor_probe DEVICENAME
#include "RecordingStatus.h"
#include "link/ConnectionDoctor.h"

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc != 2)
        return 2;
    RecordingStatus window;
    const ConnectionDoctor doctor(nullptr);
    doctor.Report(QString::fromLocal8Bit(argv[1]), window);
    for (const QString &line : std::as_const(window.status))
        std::printf("%s\n", qUtf8Printable(line));
    return 0;
}
