// Reads a recording as it grows, in pieces, each byte once: only complete lines (a last line
// without its line end is still being written and waits for it; it is not damaged), rows of the
// current and the early format, and a count of the damaged lines skipped, which are skipped as
// the recovery of an unstored list skips them. A line longer than any the recorder writes is
// damaged, and is not kept while it goes on. The run's facts come from the file beside the
// recording (SetFacts), or from an early recording's own "# name: value" lines.
#pragma once

#include "common/LineSplitter.h"
#include "record/CsvText.h"
#include "record/PlotThresholds.h"
#include "record/RecordedReading.h"
#include "record/RunFacts.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class RecordingReader {
public:
    // The readings of the complete lines among the bytes that follow those fed before.
    QList<RecordedReading> Feed(QByteArrayView bytes);

    int DamagedLines() const { return m_damaged; }
    // Bytes of a last line that waits for its end.
    qsizetype PendingBytes() const { return m_lines.PendingBytes(); }

    // The facts beside the recording as they stand now; the rows fed from here on take theirs.
    void SetFacts(const QList<FactRange> &ranges) { m_facts = ranges; }

    // The latest value of a fact: the last range's, else an early file's "#" line's; empty
    // when there was none.
    QString Fact(const QString &name) const;
    // A series gives its delay between readings among its facts.
    bool Series() const;
    // The thresholds that the latest series' facts say were on.
    PlotThresholds Thresholds() const;

private:
    void ReadHeaderLine(QByteArrayView line);
    // Taken by a series, as the facts of its row say.
    bool SeriesRow(const RecordedReading &reading) const;

    LineSplitter m_lines{MaxRecordingLineBytes};
    int m_damaged = 0;
    QList<FactRange> m_facts;
    QHash<QString, QString> m_header;
};
