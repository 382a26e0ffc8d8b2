#include "link/Windows1252.h"

namespace {

// 0x80 to 0x9F; the five unassigned codes keep their own value, as Windows decodes them.
constexpr char16_t HighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char EncodeOne(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    for (int i = 0; i < 32; ++i) {
        if (HighControlRange[i] == unit)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

namespace Windows1252 {

QByteArray Encode(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one character, one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(EncodeOne(c.unicode()));
    }
    return bytes;
}

bool HasCode(QChar c) {
    return c == QLatin1Char('?') || EncodeOne(c.unicode()) != '?';
}

QChar Decode(quint8 byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(HighControlRange[byte - 0x80]);
    return QChar(byte);
}

} // namespace Windows1252
