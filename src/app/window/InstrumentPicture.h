// The program's own drawings of the instrument: the picture that opens the control panel and
// the window icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// A bench multimeter front: case, display with a reading, keys, rotary knob and input jacks.
QPixmap InstrumentPicture(const QSize &size);
// A small multimeter, drawn at the usual icon sizes.
QIcon ProgramIcon();
// The same small multimeter at one size: the window icon and the desktop's icon files.
QPixmap ProgramIconPixmap(int side);
