/*
 * Gives a window two shortcuts that close it; each shortcut is a child of the window and goes with
 * it.
 */
#include "app/window/WindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void CloseWithKeys(QWidget &window) {
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}
