// A recording file as a plot window reads it while it grows (any file the user opens, from any
// computer): the bytes fed whole and fed in pieces of a size the first byte chooses give the
// same readings, the same count of damaged lines and the same waiting last line, which never
// outgrows a line's bound; every reading has a valid time. Input: one byte for the pieces' size
// (small pieces, or pieces of kilobytes as a file is read), one byte for the file's length in
// kilobytes, which the remaining bytes fill by repeating (so that a file without line ends, or
// with lines past the bound, arrives in large pieces), then the bytes.
#include "record/CsvText.h"
#include "record/RecordingReader.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3)
        return 0;
    const qsizetype piece = data[0] & 0x80 ? (1 + data[0] % 128) * 1024 : 1 + data[0] % 23;
    const qsizetype length = qsizetype(data[1]) * 1024;
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    if (bytes.size() < length)
        bytes = bytes.repeated(length / bytes.size() + 1).left(length);

    RecordingReader whole;
    const QList<RecordedReading> readings = whole.Feed(bytes);
    RecordingReader pieces;
    QList<RecordedReading> gathered;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        gathered +=
            pieces.Feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));

    if (gathered.size() != readings.size() || pieces.DamagedLines() != whole.DamagedLines() ||
        pieces.PendingBytes() != whole.PendingBytes() ||
        whole.PendingBytes() > MaxRecordingLineBytes)
        std::abort();
    for (qsizetype i = 0; i < readings.size(); ++i) {
        if (!readings.at(i).time.isValid() || gathered.at(i).listLine != readings.at(i).listLine ||
            gathered.at(i).series != readings.at(i).series)
            std::abort();
    }
    return 0;
}
