// The facts file beside a recording as the plot, the follower and the log read it (any file a
// user or another program leaves there): whatever its bytes, every range read has a first row
// and a last one not before it, any row belongs to at most a range that holds it, and the ranges
// written back read the same.
#include "record/RunFacts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<FactRange> ranges =
        ParseFacts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const FactRange &range : ranges) {
        if (range.first < 1 || (range.last != 0 && range.last < range.first))
            std::abort();
    }
    qint64 row = 0;
    std::memcpy(&row, data, std::min(size, sizeof row));
    if (const FactRange *range = RangeOf(ranges, row)) {
        if (row < range->first || (range->last != 0 && row > range->last))
            std::abort();
    }
    const QList<FactRange> again = ParseFacts(FactsText(ranges));
    if (again.size() != ranges.size())
        std::abort();
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (again.at(i).first != ranges.at(i).first || again.at(i).last != ranges.at(i).last ||
            again.at(i).facts != ranges.at(i).facts)
            std::abort();
    }
    return 0;
}
