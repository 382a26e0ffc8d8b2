// Where an existing recording left off, the one rule for every writer that appends to one:
// whether it is a recording of this format, what makes it whole again after a cut, its last
// complete row and where the numbering and the seconds go on from there. Read in bounded pieces,
// from the start for the header and the first row and back from the end to the last complete
// row, so a file of any size and rows of any length cost little.
#pragma once

#include "record/CsvText.h"

#include <QByteArray>
#include <QDateTime>

struct RecordingResume {
    // The header row, after any "#" lines of an early file, is one of the recordings' (current
    // or early); or the file holds a beginning of one and nothing else (none at all, or a header
    // cut short while it was written), which is completed as the current one where it can be.
    bool formatKnown = false;
    // Whose columns its header row has: the rows that follow go on in them.
    RecordingFormat format = RecordingFormat::Current;
    // What goes in before the next row so that it starts a line of its own after the rows kept:
    // the rest of the header row of a file that holds only a beginning of it, the line end of a
    // last line cut short ("\n" after its CR, else CR LF); nothing for a file ending a line.
    QByteArray completion;
    // The last complete row's number (0 when its line column holds none), and one more for each
    // line cut short after it, or the number such a line shows when that is higher: a cut line
    // took a number too, whether or not it shows, so numbers never repeat.
    qint64 lastSequence = 0;
    // A row's number is as high as numbers go: no row can follow it.
    bool numberingExhausted = false;
    // The first row's time and seconds, from which a resumed recording counts its seconds.
    QDateTime firstTime;
    double firstSeconds = 0;
    // The last complete row's seconds, below which a resumed recording never goes.
    double lastSeconds = 0;

    // The seconds of a row taken at time: on from the first row, never back.
    double SecondsAt(const QDateTime &time) const;
};

// Reads the recording open for reading on fd.
RecordingResume InspectRecording(int fd);
