// A bare Qt Widgets window of the main window's size, what the program's start is measured
// against. Built once alone, once linked to each library that the program no longer loads at
// start-up (Qt Charts with the OpenGL libraries it links, Qt SVG), so that the share of each in
// a start shows, and once with a line of text, which any window with text pays for (the font
// database: the system's font configuration read and the fonts opened).
#include <QApplication>
#include <QLabel>
#include <QWidget>

#if defined(LINK_CHARTS)
#include <QChart>
#elif defined(LINK_SVG)
#include <QSvgRenderer>
#endif

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    QString title = QStringLiteral("Bare window");
    // A use of the library, so that it is loaded and bound as in a program that uses it.
#if defined(LINK_CHARTS)
    title += QLatin1Char(' ') + QLatin1String(QChart::staticMetaObject.className());
#elif defined(LINK_SVG)
    title += QLatin1Char(' ') + QLatin1String(QSvgRenderer::staticMetaObject.className());
#endif
    window.setWindowTitle(title);
#if defined(WITH_TEXT)
    new QLabel(title, &window);
#endif
    window.resize(598, 358);
    window.show();
    return QApplication::exec();
}
