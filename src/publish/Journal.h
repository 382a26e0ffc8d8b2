// The outbox of a log given no CSV file: a recording a day for each device, in the user's state
// folder ($XDG_STATE_HOME/ampelio, else ~/.local/state/ampelio: Qt has no state location), kept
// until the broker has acknowledged all of it and it is 30 days old.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

QString JournalFolder();
// "<device's name>-<yyyy-MM-dd>.csv" in the journal folder.
QString JournalPath(const QString &device, const QDate &day);
// The device's journals of the days before today that still hold rows the broker has not
// acknowledged, oldest first; the ones all acknowledged and 30 days old or more are removed,
// with their positions and facts.
QStringList JournalBacklog(const QString &device, const QDate &today, const QString &broker);
