#include "PortAssignments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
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
    if (!QFileInfo::exists(m_filePath))
        return;
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        m_fileDamaged = true;
        std::fprintf(stderr,
                     "Ampelio: the port assignments in %s cannot be read; Com1 to Com4 "
                     "open their default devices\n",
                     qUtf8Printable(QDir::toNativeSeparators(m_filePath)));
        return;
    }
    settings.beginGroup(Group);
    for (int number = 1; number <= PortCount; ++number) {
        const QString path = settings.value(Key(number)).toString();
        if (!path.isEmpty())
            m_paths.insert(number, path);
    }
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
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.remove(Group);
    settings.beginGroup(Group);
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        settings.setValue(Key(it.key()), it.value());
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        m_error.clear();
        return true;
    }
    m_error = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(m_filePath));
    return false;
}
