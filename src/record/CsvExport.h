// The list's readings as a CSV file for spreadsheets and scripts: UTF-8, a header row, the
// recorder's columns, its rows numbered from 1.
#pragma once

#include "record/RecordedReading.h"

#include <QList>
#include <QString>

// Writes the file in one piece (a failure leaves any earlier file as it was, unless its folder
// takes no new file and it is written in place). Empty on success, else the reason.
QString ExportCsv(const QString &path, const QList<RecordedReading> &readings);
