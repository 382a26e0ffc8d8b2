// What an existing log tells the run that appends to it: whether it is a log of the recordings'
// format, where its numbering and its seconds go on, and whether its last line was cut short.
// Read in bounded pieces, from the start for the first row and back from the end for the last,
// so a file of any size and rows of any length cost little.
#pragma once

#include <QDateTime>

#include <optional>

struct LogResume {
    // The header row, after any "#" lines, is the recordings' one.
    bool formatKnown = false;
    // The file ends within a line (a power cut while a row was written).
    bool torn = false;
    // The highest number a row took, the torn row's included; 0 for none.
    qint64 lastSequence = 0;
    // A row's number is as high as numbers go: no row can follow it.
    bool numberingExhausted = false;
    // The first row's time and seconds, from which a resumed log counts its seconds.
    QDateTime firstTime;
    double firstSeconds = 0;
    // The last complete row's seconds, below which a resumed log never goes.
    double lastSeconds = 0;

    // The seconds of a row taken at time: on from the first row, never back.
    double SecondsAt(const QDateTime &time) const;
};

// Reads the log open for reading on fd.
LogResume InspectLog(int fd);
