/*
 * Asks through Prompts for a file name and adds the format's extension when it is missing. The
 * widget is then rendered into an SVG generator of the widget's size, or grabbed as a pixmap and
 * saved as PNG. An empty name writes nothing, and a failed write is reported in a message box.
 */
#include "plot/PlotPicture.h"

#include "common/Prompts.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QWidget>

void SavePlotPicture(QWidget &view, const QString &format, const QString &title, Prompts &prompts) {
    const bool svg = format == QLatin1String("svg");
    QString path = prompts.SaveFileName(
        QStringLiteral("Save the picture"), QStringLiteral("measurements.") + format,
        svg ? QStringLiteral("SVG drawing (*.svg)") : QStringLiteral("PNG image (*.png)"));
    if (path.isEmpty())
        return;
    // Case is ignored, so "plot.SVG" is kept as it is and "plot" becomes "plot.svg".
    if (!path.endsWith(QLatin1Char('.') + format, Qt::CaseInsensitive))
        path += QLatin1Char('.') + format;
    bool saved = false;
    if (svg) {
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(view.size());
        generator.setViewBox(view.rect());
        generator.setTitle(title);
        QPainter painter;
        // The drawing counts as saved only when both begin and end succeed.
        saved = painter.begin(&generator);
        if (saved) {
            view.render(&painter);
            saved = painter.end();
        }
    } else {
        saved = view.grab().save(path, "PNG");
    }
    if (!saved)
        prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                           QStringLiteral("Saving the picture"),
                           QStringLiteral("Can't write the file : ") + path);
}
