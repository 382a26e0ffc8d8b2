/*
 * Places each device's daily journal in the state folder and collects the earlier days' journals
 * the broker has not fully acknowledged, removing acknowledged ones past the keep period together
 * with their position and facts files.
 */
#include "publish/Journal.h"

#include "publish/OutboxFile.h"
#include "publish/OutboxPosition.h"
#include "record/RunFacts.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int KeptDays = 30;
const QString DayFormat = QStringLiteral("yyyy-MM-dd");
const QString Suffix = QStringLiteral(".csv");

// Only the last path component is kept: /dev/ttyUSB0 gives ttyUSB0.
QString JournalName(const QString &device) {
    return QFileInfo(device).fileName();
}

} // namespace

QString JournalFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories say.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ampelio");
}

QString JournalPath(const QString &device, const QDate &day) {
    return JournalFolder() + QLatin1Char('/') + JournalName(device) + QLatin1Char('-') +
           day.toString(DayFormat) + Suffix;
}

QStringList JournalBacklog(const QString &device, const QDate &today, const QString &broker) {
    const QString prefix = JournalName(device) + QLatin1Char('-');
    const QDir folder(JournalFolder());
    QStringList backlog;
    // The day in the name sorts them oldest first.
    for (const QString &name :
         folder.entryList({prefix + QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name)) {
        // The date is the text between prefix and suffix; names without a valid date there, and
        // journals of today or later, are skipped.
        const QDate day = QDate::fromString(
            name.mid(prefix.size(), name.size() - prefix.size() - Suffix.size()), DayFormat);
        if (!day.isValid() || day >= today)
            continue;
        const QString path = folder.filePath(name);
        if (!FullyAcknowledged(path, broker)) {
            backlog << path;
        } else if (day.daysTo(today) >= KeptDays) {
            QFile::remove(path);
            QFile::remove(PositionPath(path));
            QFile::remove(FactsPath(path));
        }
    }
    return backlog;
}
