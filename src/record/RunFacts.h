// The facts of the runs that wrote a recording (port, instrument, count, delay, thresholds,
// action), which can change from row to row, kept in a small file beside it so that the
// recording itself holds nothing but its header row and its rows. The file is named after the
// recording with FactsSuffix added and holds one group per range of rows, by their `line`:
//     [rows 1-25]
//     port=/dev/ttyUSB0
//     delay s=2
// A range still being written has no last row yet ("[rows 26-]"): it runs to the next range or
// to the recording's end. Values are UTF-8; a backslash is written doubled and a control
// character as \xHH (its code in hexadecimal). A missing or damaged file costs the facts it does
// not give, never a row.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The facts of a run, "name", "value", in the order they are written.
using RunFacts = QList<QPair<QString, QString>>;

struct FactRange {
    // The `line` of its first row, and of its last; 0 while it is still open.
    qint64 first = 0;
    qint64 last = 0;
    RunFacts facts;
};

inline const QString FactsSuffix = QStringLiteral(".facts");
// The facts file of the recording at recordingPath.
QString FactsPath(const QString &recordingPath);
// A facts file is never a recording: the plot, the follower and the log refuse it.
bool IsFactsPath(const QString &path);

QByteArray FactsText(const QList<FactRange> &ranges);
// The ranges that parse, in file order; damaged lines and the facts under a damaged group's
// title are skipped.
QList<FactRange> ParseFacts(const QByteArray &text);
// The facts file of the recording at recordingPath; none when it is missing, unreadable or far
// larger than any this program writes.
QList<FactRange> ReadFacts(const QString &recordingPath);

// The range a row belongs to (the last one that holds it); null when none does.
const FactRange *RangeOf(const QList<FactRange> &ranges, qint64 line);
// A fact's value; empty when it is not there.
QString FactValue(const RunFacts &facts, const QString &name);

// Keeps the facts file of one recording while rows go in: a new range when the facts change,
// written in one piece beside the file (an earlier file stays whole until the new one is on the
// disk) before the range's first row goes in; its last row written when the writer is done.
class RunFactsFile {
public:
    // The recording at recordingPath, its facts file as it stands; with fresh, none of it is
    // kept (a recording made again from its first row).
    void Open(const QString &recordingPath, bool fresh = false);
    bool IsOpen() const { return !m_path.isEmpty(); }
    // Row number `row` goes in with facts: a range of its own when they are not the open
    // range's. False, with ErrorString(), when the file could not be written.
    bool Note(qint64 row, const RunFacts &facts);
    // No more rows of the open range: its last row is written. Lets the file go.
    bool Close();
    const QList<FactRange> &Ranges() const { return m_ranges; }
    QString ErrorString() const { return m_error; }

private:
    bool Write();

    QString m_path;
    QList<FactRange> m_ranges;
    // The last range is this writer's own and takes rows.
    bool m_open = false;
    qint64 m_lastRow = 0;
    QString m_error;
};
