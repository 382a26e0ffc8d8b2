// A dark desktop theme's palette: light text on dark backgrounds in every group.
#pragma once

#include <QApplication>
#include <QPalette>

inline QPalette DarkPalette() {
    QPalette dark(QColor(53, 53, 53), QColor(35, 35, 35));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(group, QPalette::Text, QColor(235, 235, 235));
        dark.setColor(group, QPalette::ButtonText, QColor(235, 235, 235));
        dark.setColor(group, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(group, QPalette::Link, QColor(110, 170, 255));
    }
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(200, 200, 200));
    return dark;
}

// For the pictures of the snapshot programs: SNAPSHOT_THEME=dark shows the windows as under a
// dark desktop theme.
inline void UseSnapshotTheme() {
    if (qEnvironmentVariable("SNAPSHOT_THEME") == QLatin1String("dark"))
        QApplication::setPalette(DarkPalette());
}
