// Saves what a plot window shows as a PNG image or an SVG drawing, in a file the user chooses.
#pragma once

#include <QString>

class Prompts;
class QWidget;

// format: "png" or "svg". A file that cannot be written is said in a message box.
void SavePlotPicture(QWidget &view, const QString &format, const QString &title, Prompts &prompts);
