// The code page of the serial line: commands are encoded in it and reply bytes decoded from it.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace Windows1252 {

// One byte per character; a character the code page lacks becomes "?", as Windows writes it.
QByteArray Encode(const QString &text);
QChar Decode(quint8 byte);
// True when the code page has a byte for c.
bool HasCode(QChar c);

} // namespace Windows1252
