/*
 * Writes the header row and then the readings' rows through a writer that replaces the file only
 * on Commit. Any failure returns the writer's error text.
 */
#include "record/CsvExport.h"

#include "common/TextFile.h"
#include "record/RecordingRows.h"

QString ExportCsv(const QString &path, const QList<RecordedReading> &readings) {
    TextFileWriter file(path);
    if (!file.Open())
        return file.ErrorString();
    // Numbered 1, 2, ... in the file, as a recording's rows are.
    RecordingRows rows;
    QList<RecordedReading> numbered = readings;
    file.Write(rows.Header());
    file.Write(rows.Rows(numbered));
    if (!file.Commit())
        return file.ErrorString();
    return {};
}
