/*
 * Skips spaces only; tabs and other whitespace stay in front.
 */
#include "common/LeadingBlanks.h"

QString WithoutLeadingBlanks(const QString &text) {
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char(' '))
        ++first;
    return text.mid(first);
}
