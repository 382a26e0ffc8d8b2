// Build step, not part of the program: writes the program's icon as the desktop's PNG files,
// one per size, into OUTPUT/<n>x<n>/apps/NAME.png (the hicolor theme's layout).
// Usage: ampelio-icon-export OUTPUT NAME SIZE...
#include "app/window/InstrumentPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    // Drawing needs no screen: the build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 4) {
        QTextStream(stderr) << "usage: ampelio-icon-export OUTPUT NAME SIZE...\n";
        return 2;
    }
    const QDir output(arguments.at(1));
    const QString name = arguments.at(2);
    for (const QString &sizeText : arguments.mid(3)) {
        const int side = sizeText.toInt();
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        const QString file = output.filePath(folder + QLatin1Char('/') + name + ".png");
        if (side <= 0 || !output.mkpath(folder) || !ProgramIconPixmap(side).save(file)) {
            QTextStream(stderr) << "cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
