#include "app/program/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &folder)
    : m_lock(QDir(folder).filePath(QStringLiteral("Ampelio.lock"))) {
    // Only a lock whose owner has died is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::DefaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::AnotherIsRunning() {
    if (m_lock.tryLock(0))
        return false;
    return m_lock.error() == QLockFile::LockFailedError;
}
