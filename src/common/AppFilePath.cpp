#include "AppFilePath.h"

#include <QCoreApplication>

QString AppFilePath(const QString &name) {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}
