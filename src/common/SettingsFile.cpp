/*
 * Checks a path before a QSettings in INI format is built on it. A name that is no plain file
 * gives null, and an oversized file is refused for reading or removed before writing.
 */
#include "common/SettingsFile.h"

#include "common/PlainFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool TooLarge(const QString &path) {
    const QFileInfo info(path);
    // A missing file is never too large.
    return info.isFile() && info.size() > MaxSettingsBytes;
}

} // namespace

std::unique_ptr<QSettings> ReadSettings(const QString &path) {
    if (!IsPlainFileName(path) || TooLarge(path))
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

std::unique_ptr<QSettings> WriteSettings(const QString &path) {
    if (!IsPlainFileName(path))
        return nullptr;
    // Its settings would be read whole and merged into what is written.
    if (TooLarge(path) && !QFile::remove(path))
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}
