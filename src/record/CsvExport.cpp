#include "record/CsvExport.h"

#include "common/TextFile.h"
#include "record/CsvText.h"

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
