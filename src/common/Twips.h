// Windows are laid out in twips: 15 twips are one device-independent pixel (1440 an inch at
// 96 dpi).
#pragma once

#include <QRect>

inline QRect FromTwips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
