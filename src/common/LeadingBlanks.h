// Blanks before a text that a reader of it skips: spaces only, as the instrument's lines and
// the parameters file use them.
#pragma once

#include <QString>

QString WithoutLeadingBlanks(const QString &text);
