// The bits of the serial layer's line-error word: the Windows values, so that the word means the
// same to every caller, plus one bit of this layer's own for a refused command line.
#pragma once

#include <QtGlobal>

constexpr quint32 LineErrorOverrun = 0x2;
constexpr quint32 LineErrorParity = 0x4;
constexpr quint32 LineErrorFrame = 0x8;
constexpr quint32 LineErrorBreak = 0x10;
// I/O error, hang-up (adapter unplugged, far end gone) or an output drain that cannot finish.
constexpr quint32 LineErrorIo = 0x400;
// The command line is longer than 29 characters: nothing was sent. No Windows flag uses it.
constexpr quint32 LineErrorTooLong = 0x10000;
