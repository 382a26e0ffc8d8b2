#include "CsvExport.h"

#include "CsvText.h"
#include "TextFile.h"

QString ExportCsv(const QString &path, const QList<RecordedReading> &readings) {
    TextFileWriter file(path);
    if (!file.Open())
        return file.ErrorString();
    file.Write(CsvRecord(ReadingColumns()));
    for (const RecordedReading &reading : readings)
        file.Write(CsvRecord(ReadingFields(reading)));
    if (!file.Commit())
        return file.ErrorString();
    return {};
}
