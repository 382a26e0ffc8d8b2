/*
 * Converts a device path to the bus name that a serve takes, and back. Escaped splits the path
 * into folders and turns each folder into one name element, byte by byte over its UTF-8 text.
 * Unescaped decodes an element and then escapes the result again, so that only the one spelling
 * Escaped produces is accepted. ForDevice resolves the path before escaping, so two paths that
 * lead to one node give one name. DeviceOf removes the prefix and decodes the rest.
 */
#include "dde/ServeBusName.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The D-Bus limit on any bus name.
constexpr qsizetype LongestName = 255;

bool KeptAsIs(char byte, bool first) {
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    // A byte from a multi-byte UTF-8 character is negative as a char, so it fails both range tests
    // and is always escaped.
    return letter || byte == '-' || (digit && !first);
}

} // namespace

namespace ServeBusName {

QString Prefix() {
    return QStringLiteral("org.ampelio.Serve.");
}

QString Escaped(const QString &absolutePath) {
    QStringList elements;
    for (const QString &folder : absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString element;
        const QByteArray bytes = folder.toUtf8();
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            const char byte = bytes.at(at);
            // Position 0 is the first byte of the folder, so a digit there is escaped. For
            // example, "3" becomes "_33".
            if (KeptAsIs(byte, at == 0))
                element += QLatin1Char(byte);
            else
                element += QStringLiteral("_%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
        }
        elements << element;
    }
    const QString escaped = elements.join(QLatin1Char('.'));
    // The path "/" and an empty path give no elements and so an empty result. With the
    // 18-character prefix, the escaped text may hold at most 237 characters.
    if (escaped.isEmpty() || Prefix().size() + escaped.size() > LongestName)
        return {};
    return escaped;
}

std::optional<QString> Unescaped(const QString &escaped) {
    QString path;
    // Empty parts are kept on purpose. In "a..b" the empty element adds an extra "/", and the
    // round-trip check below then rejects the name.
    for (const QString &element : escaped.split(QLatin1Char('.'))) {
        QByteArray bytes;
        for (qsizetype at = 0; at < element.size(); ++at) {
            if (element.at(at) != QLatin1Char('_')) {
                bytes += element.at(at).toLatin1();
                continue;
            }
            bool ok = false;
            // A non-hex escape such as "_g" fails here. A one-digit escape such as "_3" at the end
            // of the text parses to byte 3, and the round-trip check rejects it because Escaped
            // writes "_03".
            bytes += char(element.mid(at + 1, 2).toUInt(&ok, 16));
            if (!ok)
                return std::nullopt;
            at += 2;
        }
        // Each element is prefixed with "/", so the rebuilt path is always absolute.
        path += QLatin1Char('/') + QString::fromUtf8(bytes);
    }
    // Each path has one escaping: any other text (upper-case hex digits, a letter escaped, an
    // empty element) stands for none.
    if (escaped.isEmpty() || Escaped(path) != escaped)
        return std::nullopt;
    return path;
}

QString ResolvedDevice(const QString &path) {
    const QFileInfo device(path);
    // canonicalFilePath is empty when the path does not exist. The cleaned absolute path is then
    // used, so a name can still be formed for a device that is unplugged.
    const QString canonical = device.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(device.absoluteFilePath()) : canonical;
}

QString ForDevice(const QString &path) {
    const QString escaped = Escaped(ResolvedDevice(path));
    // An empty result from Escaped (too long, or the root) is passed on as an empty name, never as
    // the bare prefix.
    return escaped.isEmpty() ? QString() : Prefix() + escaped;
}

std::optional<QString> DeviceOf(const QString &busName) {
    if (!busName.startsWith(Prefix()))
        return std::nullopt;
    return Unescaped(busName.mid(Prefix().size()));
}

} // namespace ServeBusName
