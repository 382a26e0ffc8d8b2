// Not a test: saves a picture of the port assignment dialog, over a folder of symbolic links
// that stand in for two USB adapters and a plain one, and of the screen with the main window
// after Com2's adapter was found unplugged, its port menu open.
// Usage: snapshot_portdialog dialog.png [screen.png]
#include "ScriptedPrompts.h"
#include "app/ports/PortAssignmentDialog.h"
#include "app/program/Program.h"
#include "common/ProgramFont.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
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

    ScriptedPrompts prompts;
    Program program(prompts, root.path(), {root.filePath(QStringLiteral("ports.conf")), scanner});
    program.PortAssignmentList().Assign(
        2, byId + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
    program.Start();
    QComboBox &ports = program.MainWindow().PortList();
    ports.setCurrentIndex(1);
    program.LinkProtocol().OpenAndDetect();
    QTimer::singleShot(500, &application, [&] {
        QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(8, 8),
                              ports.lineEdit()->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(ports.lineEdit(), &ask);
    });
    QTimer::singleShot(1500, &application, [&] {
        dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        if (argc > 2)
            program.MainWindow().screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]));
        QApplication::quit();
    });
    return QApplication::exec();
}
