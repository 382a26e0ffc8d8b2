// Told of every reading that the acquisition puts into the measurement list, as it is taken:
// the recorder listens here, the acquisition knows nothing more of it.
#pragma once

#include <QString>

struct TakenReading {
    enum class Kind { OneShot, SeriesFirst, SeriesNext };
    Kind kind = Kind::OneShot;
    // The reading as the instrument sent it.
    QString reading;
    // The line appended to the list, and its threshold mark (" +", " -" or empty).
    QString listLine;
    QString mark;
};

class ReadingObserver {
public:
    virtual ~ReadingObserver() = default;
    virtual void ReadingTaken(const TakenReading &taken) = 0;
};
