// Not a test: saves a picture of the port assignment dialog, over a folder of symbolic links
// that stand in for two USB adapters and a plain one. Usage: snapshot_portdialog dialog.png
#include "PortAssignmentDialog.h"
#include "ProgramFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QApplication::setFont(ProgramFont());
    QTemporaryDir root;
    const QString byId = root.filePath(QStringLiteral("by-id"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    QDir().mkpath(byId);
    QDir().mkpath(dev);
    for (const char *node : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) {
        QFile file(dev + QLatin1Char('/') + QLatin1String(node));
        file.open(QIODevice::WriteOnly);
    }
    QFile::link(dev + QStringLiteral("/ttyUSB0"),
                byId + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    QFile::link(dev + QStringLiteral("/ttyACM0"),
                byId + QStringLiteral("/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00"));
    const SerialPortScanner scanner(byId, dev, root.filePath(QStringLiteral("sys")));

    PortAssignmentDialog dialog(2, dev + QStringLiteral("/ttyUSB1"), scanner.Scan());
    dialog.show();
    QTimer::singleShot(1000, &application, [&] {
        dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        QApplication::quit();
    });
    return QApplication::exec();
}
