// The product's name, which the window titles begin with.
#pragma once

#include <QString>

inline QString ProductName() {
    return QStringLiteral("Ampelio");
}
