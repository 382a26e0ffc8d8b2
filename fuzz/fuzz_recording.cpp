// A recording file as a plot window reads it while it grows (any file the user opens, from any
// computer): the bytes fed whole and fed in pieces of a size the first byte chooses give the
// same readings, the same count of damaged lines and the same waiting last line; every reading
// has a valid time. Input: one byte for the pieces' size, then the file's bytes.
#include "RecordingReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 23;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    RecordingReader whole;
    const QList<RecordedReading> readings = whole.Feed(bytes);
    RecordingReader pieces;
    QList<RecordedReading> gathered;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        gathered += pieces.Feed(bytes.mid(at, piece));

    if (gathered.size() != readings.size() || pieces.DamagedLines() != whole.DamagedLines() ||
        pieces.PendingBytes() != whole.PendingBytes())
        std::abort();
    for (qsizetype i = 0; i < readings.size(); ++i) {
        if (!readings.at(i).time.isValid() || gathered.at(i).listLine != readings.at(i).listLine ||
            gathered.at(i).series != readings.at(i).series)
            std::abort();
    }
    return 0;
}
