// The name of a recording's run on the broker, with which each row's seq names one reading
// across reconnections and restarts. Made from what the file itself holds, not kept anywhere:
// the machine, the file's path and its first row's time. So a log resumed into the same file,
// and any later publishing of that file, name the same run, and a new file (or a file removed
// and started again) names another; no position file lost or left behind can mix two runs.
#pragma once

#include <QDateTime>
#include <QString>

// A UUID text, without braces.
QString RunName(const QString &recordingPath, const QDateTime &firstRowTime);
