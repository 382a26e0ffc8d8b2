// Told of every reading that the acquisition puts into the measurement list, as it is taken:
// the recorder and the screen reader's announcements listen here, the acquisition knows nothing
// more of them.
#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

struct TakenReading {
    enum class Kind { OneShot, SeriesFirst, SeriesNext };
    Kind kind = Kind::OneShot;
    // The reading as the instrument sent it.
    QString reading;
    // The line appended to the list, and its threshold mark (" +", " -" or empty).
    QString listLine;
    QString mark;
    // When the reading came, as it is made: the local time, and the steady clock's for the
    // series' seconds.
    QDateTime time = QDateTime::currentDateTime();
    std::chrono::steady_clock::time_point steadyTime = std::chrono::steady_clock::now();
    // The unit of the value in the list's line, which the list's title shows; empty for none.
    QString unit;
};

class ReadingObserver {
public:
    virtual ~ReadingObserver() = default;
    virtual void ReadingTaken(const TakenReading &taken) = 0;
};
