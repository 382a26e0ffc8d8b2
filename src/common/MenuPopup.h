// Context menus open one way throughout the program: opened from the keyboard (the Menu key,
// Shift+F10), the item Return would take is ready, its default one or else its first that can be
// taken, so that one Return takes it; opened by the mouse, none is.
#pragma once

class QMenu;
class QPoint;

void PopupMenu(QMenu &menu, const QPoint &globalPosition, bool fromKeyboard);
