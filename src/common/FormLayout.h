// Placing the controls of a window from its layout table, drawn in twips, and the captions and
// colours the windows share.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QAbstractButton;
class QWidget;

// 15 twips are one device-independent pixel.
QRect FromTwips(int left, int top, int width, int height);

template <class Control> Control *Place(QWidget *parent, const char *name, const QRect &geometry) {
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Qt breaks lines only at LF; the program's texts break them with a lone CR.
QString DisplayText(const QString &text);

// A caption may break its line with a lone CR; the button shows it as a line break, and the
// program's own text stays readable from the "programText" property, and assistive technologies
// read it as one line.
void SetCaption(QAbstractButton *button, const QString &text);

void SetColours(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
