// The program's settings files that QSettings reads and writes by name (the port assignments,
// the plot windows' places): QSettings opens a name as it finds it and reads the file whole, so
// what stands under the name and the file's size are checked before it is given the name.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// No settings file of the program comes near this.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

// The settings kept in path, a file not there yet reading as none; null when the file cannot be
// read: a pipe, a device or a folder stands under the name, or the file is larger than
// MaxSettingsBytes.
std::unique_ptr<QSettings> ReadSettings(const QString &path);

// The settings of path to be changed and written; null when a pipe, a device or a folder stands
// under the name. A file too large to be read is started afresh.
std::unique_ptr<QSettings> WriteSettings(const QString &path);
