// Not a test: saves a picture of the guide in the program's own guide window, scrolled to the
// section whose anchor is given (the top when none), for a look under a light or a dark theme
// (SNAPSHOT_THEME=dark). Usage: snapshot_guide guide.png [anchor]
#include "DarkPalette.h"
#include "app/guide/GuideWindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    UseSnapshotTheme();
    // It frees itself once closed.
    auto *window = new GuideWindow(QStringLiteral(AMPELIO_RESOURCES "/Ampelio.htm"));
    window->show();
    if (argc > 2)
        window->scrollToAnchor(QString::fromLocal8Bit(argv[2]));
    QTimer::singleShot(500, &application, [&] {
        window->grab().save(QString::fromLocal8Bit(argv[1]));
        window->close();
    });
    return QApplication::exec();
}
