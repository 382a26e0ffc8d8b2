// Helpers for windows laid out as their design gives them: positions and sizes in twips (15 twips
// are one device-independent pixel, 1440 an inch at 96 dpi), controls placed by name.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QWidget>

inline QRect FromTwips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// A new control of the window, with its Qt object name and place.
template <class Control> Control *Place(QWidget *parent, const char *name, const QRect &geometry) {
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

inline void SetColours(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}
