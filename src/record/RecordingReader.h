// Reads a recording as it grows, in pieces, each byte once: only complete lines (a last line
// without its line end is still being written and waits for it; it is not damaged), the header
// lines ("# name: value") as they come, and a count of the damaged lines skipped, which are
// skipped as the recovery of an unstored list skips them. A line longer than any the recorder
// writes is damaged, and is not kept while it goes on.
#pragma once

#include "common/LineSplitter.h"
#include "record/CsvText.h"
#include "record/PlotThresholds.h"
#include "record/RecordedReading.h"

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

    // The latest value of a header line; empty when there was none.
    QString HeaderValue(const QString &name) const { return m_header.value(name); }
    // A series writes its delay between readings in its header.
    bool Series() const;
    // The thresholds that the series' header says were on.
    PlotThresholds Thresholds() const;

private:
    void ReadHeaderLine(QByteArrayView line);

    LineSplitter m_lines{MaxRecordingLineBytes};
    int m_damaged = 0;
    QHash<QString, QString> m_header;
};
