#include "CsvExport.h"

#include "CsvText.h"

#include <QSaveFile>

QString ExportCsv(const QString &path, const QList<RecordedReading> &readings) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(CsvRecord(ReadingColumns()));
    for (const RecordedReading &reading : readings)
        file.write(CsvRecord(ReadingFields(reading)));
    if (!file.commit())
        return file.errorString();
    return {};
}
