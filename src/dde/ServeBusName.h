// The bus name of the `ampelio-cli serve` that holds a device, one per device so that several
// instruments are served at once: "org.ampelio.Serve." and the device's path, resolved to the
// device node itself, escaped into the characters a bus name allows. Serve takes it; the
// clients that look for a serve, and the port list, find it by the same rule.
#pragma once

#include <QString>

#include <optional>

namespace ServeBusName {

// "org.ampelio.Serve."
QString Prefix();

// The path escaped: each folder of the path becomes an element of the name; letters, digits
// and "-" stay, every other byte of its UTF-8 text becomes "_" and two lower-case hex digits
// ("_" itself "_5f"), as does a digit that begins an element. "/dev/pts/3" ->
// "dev.pts._33". Empty when the name would be longer than a bus name may be (255).
QString Escaped(const QString &absolutePath);
// The path back from its escaped text; none when the text is no escaping of a path.
std::optional<QString> Unescaped(const QString &escaped);

// The device a path names: symbolic links followed (a by-id name and the node it points to
// give one device), a relative path taken from the current folder.
QString ResolvedDevice(const QString &path);
// The name for the device at path, as ResolvedDevice names it. Empty when too long.
QString ForDevice(const QString &path);
// The device a serve's bus name stands for; none for any other name.
std::optional<QString> DeviceOf(const QString &busName);

} // namespace ServeBusName
