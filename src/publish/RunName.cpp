/*
 * Names a run by a version-5 UUID of host name, absolute recording path and first row time, so the
 * same recording on the same host always gives the same name.
 */
#include "publish/RunName.h"

#include "record/CsvText.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

QString RunName(const QString &recordingPath, const QDateTime &firstRowTime) {
    // The program's own name space for its runs' UUIDs.
    static const QUuid Runs = QUuid::createUuidV5(QUuid(), QStringLiteral("org.ampelio.run"));
    // Absolute, so relative and absolute spellings of one file give one name.
    const QString path = QFileInfo(recordingPath).absoluteFilePath();
    const QString what = QSysInfo::machineHostName() + QLatin1Char('\n') + path +
                         QLatin1Char('\n') + IsoTimeWithOffset(firstRowTime);
    return QUuid::createUuidV5(Runs, what).toString(QUuid::WithoutBraces);
}
