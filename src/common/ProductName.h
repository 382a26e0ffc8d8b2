// The product's name, which the window titles begin with and the per-user data folder bears.
#pragma once

#include <QString>

inline QString ProductName() {
    return QStringLiteral("Ampelio");
}
