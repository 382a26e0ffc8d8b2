// Opening the program's files so that nothing found under their names can hold it up: a named
// pipe blocks an opening until a peer comes, a device may never answer. Only plain files open.
#pragma once

#include <QFile>
#include <QString>

#include <optional>

// Why a name that is not a plain file's is refused.
inline const QString NotPlainFile = QStringLiteral("Not a plain file");

// Opens file (its name set) in mode, creating it when mode writes. A folder, a device or a named
// pipe under that name is refused without waiting for anything. Returns why it could not be
// opened, for the user; empty when it opened. The file is opened on its descriptor, so
// fileName() is empty from then on: callers keep the path themselves.
QString OpenPlainFile(QFile &file, QIODevice::OpenMode mode);

// OpenPlainFile for reading; false when it did not open.
bool OpenForReading(QFile &file);

// The whole of a small file (a state or settings file that is parsed whole), opened as
// OpenForReading opens; empty when it cannot be read or holds more than maxBytes, which is then
// not read into memory.
std::optional<QByteArray> ReadSmallFile(const QString &path, qint64 maxBytes);

// True for a plain file, or the name of none yet; a folder, a device or a pipe is neither. For
// files that another part opens by name (QSaveFile, QSettings).
bool IsPlainFileName(const QString &path);

// Removes the temporary files that a run ended while writing path left beside it ("name.XXXXXX",
// six letters of both cases, as the program's writers name them): only plain files of the
// user's own.
void RemoveLeftoverTemporaries(const QString &path);
