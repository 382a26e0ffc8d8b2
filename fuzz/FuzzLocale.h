// The user locales that fuzz targets read numbers under: a dot, a comma, and a comma with a
// narrow no-break space as group separator.
#pragma once

#include <QLocale>

inline QLocale FuzzLocale(quint8 choice) {
    switch (choice % 4) {
    case 0:
        return QLocale::c();
    case 1:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    case 2:
        return QLocale(QLocale::German, QLocale::Germany);
    default:
        return QLocale(QLocale::French, QLocale::France);
    }
}
