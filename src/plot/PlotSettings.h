// What the plot windows keep per user (the windows' size and place, the folder of the last
// recording opened), in the per-user data folder beside the program's other kept files. A file
// that cannot be read there (a pipe, a file far too large) gives the defaults and is not written.
#pragma once

#include <QString>
#include <QVariant>

// The kept value of key; fallback when there is none or the file cannot be read.
QVariant PlotSetting(const QString &key, const QVariant &fallback = QVariant());
// Keeps value under key.
void KeepPlotSetting(const QString &key, const QVariant &value);
