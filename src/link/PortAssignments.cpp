#include "link/PortAssignments.h"

#include "common/PlainFile.h"
#include "common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString Group = QStringLiteral("Ports");

QString Key(int comNumber) {
    return QStringLiteral("Com%1").arg(comNumber);
}

} // namespace

PortAssignments::PortAssignments(const QString &filePath)
    : m_filePath(filePath) {
    RemoveLeftoverTemporaries(m_filePath);
    if (!QFileInfo::exists(m_filePath))
        return;
    // A pipe or a device under that name would hold the reading up: it is not read.
    if (const std::unique_ptr<QSettings> settings = ReadSettings(m_filePath)) {
        if (settings->status() == QSettings::NoError) {
            settings->beginGroup(Group);
            for (int number = 1; number <= PortCount; ++number) {
                const QString path = settings->value(Key(number)).toString();
                if (!path.isEmpty())
                    m_paths.insert(number, path);
            }
            return;
        }
    }
    m_fileDamaged = true;
    std::fprintf(stderr,
                 "Ampelio: the port assignments in %s cannot be read; Com1 to Com4 "
                 "open their default devices\n",
                 qUtf8Printable(QDir::toNativeSeparators(m_filePath)));
}

QString PortAssignments::DefaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ampelio/ports.conf");
}

QString PortAssignments::AssignedPath(int comNumber) const {
    return m_paths.value(comNumber);
}

bool PortAssignments::Assign(int comNumber, const QString &path) {
    if (path.isEmpty())
        m_paths.remove(comNumber);
    else
        m_paths.insert(comNumber, path);

    // A damaged file would be merged into what is written: start it afresh.
    if (m_fileDamaged && QFileInfo(m_filePath).isFile() && QFile::remove(m_filePath))
        m_fileDamaged = false;
    m_error = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(m_filePath));
    // Nor is a pipe or a device written to.
    const std::unique_ptr<QSettings> settings = WriteSettings(m_filePath);
    if (!settings)
        return false;
    // In a folder that takes no temporary file, a file the user may write is written in place.
    settings->setAtomicSyncRequired(false);
    settings->remove(Group);
    settings->beginGroup(Group);
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        settings->setValue(Key(it.key()), it.value());
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        return false;
    m_error.clear();
    return true;
}
