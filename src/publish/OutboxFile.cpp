/*
 * Reads one recording's rows back from the acknowledged byte offset in 64 KiB blocks and hands out
 * each complete line the parser takes as a reading. m_cursor is the file offset of the next unread
 * byte, so each row carries the offset just past its line, which Acknowledge records and
 * SavePosition writes only when it changed.
 */
#include "publish/OutboxFile.h"

#include "common/PlainFile.h"
#include "publish/RunName.h"
#include "record/CsvText.h"
#include "record/RecordingResume.h"

namespace {

constexpr qint64 ReadBytes = 64 * 1024;

} // namespace

OutboxFile::OutboxFile(const QString &path, const QString &broker)
    : m_path(path)
    , m_position(ReadPosition(path, broker))
    , m_saved(m_position) {}

bool OutboxFile::OpenAtPosition() {
    if (!m_file.isOpen()) {
        m_file.setFileName(m_path);
        if (!OpenPlainFile(m_file, QIODevice::ReadOnly | QIODevice::Unbuffered).isEmpty())
            return false;
        // A position kept for another recording under this name, or for a file since cut
        // short, does not hold here: all of it goes.
        const QString run = Run();
        if (m_position.offset > m_file.size() || (!run.isEmpty() && m_position.run != run)) {
            m_position = {m_position.broker, run, 0, 0};
        }
    }
    m_buffer.clear();
    m_start = 0;
    m_skipping = false;
    // Each call restarts at the acknowledged offset, which is how Rewind takes the unacknowledged
    // rows again.
    m_cursor = m_position.offset;
    return m_file.seek(m_cursor);
}

bool OutboxFile::Fill() {
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    // An empty read means no more bytes yet; a later call reads on from there.
    const QByteArray more = m_file.read(ReadBytes);
    m_buffer += more;
    return !more.isEmpty();
}

std::optional<OutboxFile::Row> OutboxFile::Next() {
    if (!m_file.isOpen() && !OpenAtPosition())
        return std::nullopt;
    for (;;) {
        const qsizetype lf = m_buffer.indexOf('\n', m_start);
        if (lf < 0) {
            if (m_buffer.size() - m_start > MaxRecordingLineBytes) {
                // Not kept: what remains of that line is dropped up to its end.
                m_cursor += m_buffer.size() - m_start;
                m_buffer.clear();
                m_start = 0;
                m_skipping = true;
            }
            if (!Fill())
                return std::nullopt;
            continue;
        }
        const QByteArray line = m_buffer.mid(m_start, lf - m_start);
        m_cursor += lf + 1 - m_start;
        m_start = lf + 1;
        if (m_skipping) {
            m_skipping = false;
            continue;
        }
        Row row;
        // Lines the parser does not take as a reading are passed over, but their bytes still move
        // the cursor.
        if (ParseRecordingLine(line, true, row.reading) != RecordingLine::Reading)
            continue;
        row.line = row.reading.sequence;
        row.end = m_cursor;
        return row;
    }
}

void OutboxFile::Rewind() {
    if (m_file.isOpen())
        OpenAtPosition();
}

void OutboxFile::Acknowledge(qint64 line, qint64 end) {
    m_position.line = line;
    m_position.offset = end;
    m_position.run = Run();
}

// Cached once found; stays empty, and is looked for again, while the file has no valid first time.
QString OutboxFile::Run() {
    if (!m_run.isEmpty())
        return m_run;
    QFile file(m_path);
    if (!OpenForReading(file))
        return QString();
    const RecordingResume resumed = InspectRecording(file.handle());
    if (resumed.firstTime.isValid())
        m_run = RunName(m_path, resumed.firstTime);
    return m_run;
}

bool OutboxFile::SavePosition(QString &error) {
    if (m_position == m_saved)
        return true;
    if (!WritePosition(m_path, m_position, error))
        return false;
    m_saved = m_position;
    return true;
}

bool FullyAcknowledged(const QString &recording, const QString &broker) {
    OutboxFile outbox(recording, broker);
    // A recording that cannot be opened counts as fully acknowledged.
    return !outbox.Next();
}
