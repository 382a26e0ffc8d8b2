#include "record/RecordingResume.h"

#include "record/CsvText.h"

#include <QByteArray>

#include <algorithm>
#include <limits>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The piece read at a time, and the longest line read as one: a longer one is no row.
constexpr qint64 Piece = 64 * 1024;
constexpr qint64 LongestLine = 1024 * 1024;
constexpr qint64 LastNumber = std::numeric_limits<qint64>::max();

QByteArray ReadAt(int fd, qint64 offset, qint64 size) {
    QByteArray bytes(size, '\0');
    const ssize_t count = ::pread(fd, bytes.data(), size_t(size), off_t(offset));
    bytes.resize(count > 0 ? count : 0);
    return bytes;
}

QByteArray WithoutLineEnd(QByteArray line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The lines of fd's first size bytes, whole, one after the other, from the start or from the
// end; a line longer than LongestLine comes as a damaged one, "?" and its line end.
class Lines {
public:
    Lines(int fd, qint64 size)
        : m_fd(fd)
        , m_to(size) {}

    // The next line from the start, its line end included; empty at the end.
    QByteArray NextForward() {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_skipping ? QByteArray("?\n") : m_buffer.left(end + 1);
                m_buffer.remove(0, end + 1);
                m_skipping = false;
                return line;
            }
            if (m_from >= m_to)
                return std::exchange(m_buffer, {});
            const QByteArray piece = ReadAt(m_fd, m_from, std::min(Piece, m_to - m_from));
            if (piece.isEmpty())
                return std::exchange(m_buffer, {});
            m_from += piece.size();
            m_buffer += piece;
            if (m_buffer.size() > LongestLine) {
                m_buffer.clear();
                m_skipping = true;
            }
        }
    }

    // The line before the last one given from the end (the first call: the one that ends the
    // range), its line end included; empty at the start.
    QByteArray NextBack() {
        for (;;) {
            // Not the line's own end, which is the buffer's last byte.
            const qsizetype start =
                m_buffer.size() < 2 ? -1 : m_buffer.lastIndexOf('\n', m_buffer.size() - 2);
            if (start >= 0 || (m_from >= m_to && !m_buffer.isEmpty())) {
                const QByteArray line =
                    m_skipping ? '?' + m_buffer.right(1) : m_buffer.mid(start + 1);
                m_buffer.truncate(start + 1);
                m_skipping = false;
                return line;
            }
            if (m_from >= m_to)
                return {};
            const qint64 size = std::min(Piece, m_to - m_from);
            m_to -= size;
            m_buffer.prepend(ReadAt(m_fd, m_to, size));
            if (m_buffer.size() > LongestLine) {
                // Its end is kept, to tell where it ends; its start will be found further back.
                m_buffer = m_buffer.right(1);
                m_skipping = true;
            }
        }
    }

private:
    // What is not read yet lies between m_from and m_to.
    int m_fd;
    qint64 m_from = 0;
    qint64 m_to;
    QByteArray m_buffer;
    bool m_skipping = false;
};

struct Row {
    QStringList fields;
    bool numbered = false; // the line column holds digits alone
    qint64 number = 0;     // LastNumber also for digits beyond it
};

std::optional<Row> ParseRow(const QByteArray &line, RecordingFormat format) {
    const std::optional<QStringList> fields =
        ParseCsvRecord(QString::fromUtf8(WithoutLineEnd(line)));
    const QStringList &columns = ReadingColumns(format);
    if (!fields || fields->size() != columns.size() || *fields == columns)
        return std::nullopt;
    Row row{*fields};
    const std::optional<qint64> number = RowNumber(fields->at(2));
    row.numbered = number.has_value();
    row.number = number.value_or(0);
    return row;
}

// The number in a line cut short or damaged, when its line column was written whole (a comma
// after it).
std::optional<qint64> TornNumber(const QByteArray &line) {
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() < 4)
        return std::nullopt;
    const QByteArray &number = fields.at(2);
    if (number.isEmpty() ||
        !std::all_of(number.cbegin(), number.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool fits = false;
    const qint64 value = number.toLongLong(&fits);
    return fits ? value : LastNumber;
}

} // namespace

double RecordingResume::SecondsAt(const QDateTime &time) const {
    if (!firstTime.isValid())
        return lastSeconds;
    return std::max(lastSeconds, firstSeconds + double(firstTime.msecsTo(time)) / 1000.0);
}

RecordingResume InspectRecording(int fd) {
    RecordingResume resume;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return resume;
    const qint64 size = info.st_size;

    // A file cut short while its header row was written (an empty one too) holds no row: the
    // header is completed, as the current one unless what is there can only be an early one.
    for (const RecordingFormat format : {RecordingFormat::Current, RecordingFormat::Early}) {
        const QByteArray header = CsvRecord(ReadingColumns(format));
        if (size > header.size())
            continue;
        const QByteArray held = ReadAt(fd, 0, size);
        if (held.size() == size && header.startsWith(held)) {
            resume.formatKnown = true;
            resume.format = format;
            resume.completion = header.mid(held.size());
            return resume;
        }
    }

    // The header row, after any "#" lines of an early file, then the first row.
    Lines head(fd, size);
    for (QByteArray line = head.NextForward(); !line.isEmpty(); line = head.NextForward()) {
        if (line.startsWith('#'))
            continue;
        const QByteArray text = WithoutLineEnd(line);
        for (const RecordingFormat format : {RecordingFormat::Current, RecordingFormat::Early}) {
            if (line.endsWith('\n') && text == CsvRecord(ReadingColumns(format)).trimmed()) {
                resume.formatKnown = true;
                resume.format = format;
            }
        }
        break;
    }
    if (!resume.formatKnown)
        return resume;
    const QByteArray columns = CsvRecord(ReadingColumns(resume.format)).trimmed();
    for (QByteArray line = head.NextForward(); line.endsWith('\n'); line = head.NextForward()) {
        const std::optional<Row> row = ParseRow(line, resume.format);
        if (!row)
            continue;
        resume.firstTime = QDateTime::fromString(row->fields.at(0), Qt::ISODateWithMs);
        resume.firstSeconds = row->fields.at(1).toDouble();
        break;
    }

    // Back from the end to the last complete row. A line cut short (the end of the file, or one
    // ended by an earlier resume) took a number too, whether or not it shows: numbers go on
    // after it, never again from the last complete row.
    Lines tail(fd, size);
    QByteArray line = tail.NextBack();
    if (!line.isEmpty() && !line.endsWith('\n'))
        resume.completion = line.endsWith('\r') ? QByteArray("\n") : QByteArray("\r\n");
    qint64 cutRows = 0;
    qint64 cutNumber = 0;
    for (; !line.isEmpty(); line = tail.NextBack()) {
        if (const std::optional<Row> row = ParseRow(line, resume.format)) {
            resume.lastSequence = row->numbered ? row->number : 0;
            bool isNumber = false;
            const double seconds = row->fields.at(1).toDouble(&isNumber);
            if (isNumber)
                resume.lastSeconds = seconds;
            break;
        }
        const QByteArray text = WithoutLineEnd(line);
        if (text.isEmpty() || text.startsWith('#') || text == columns)
            continue;
        ++cutRows;
        cutNumber = std::max(cutNumber, TornNumber(text).value_or(0));
    }
    if (cutRows > LastNumber - resume.lastSequence)
        resume.lastSequence = LastNumber;
    else
        resume.lastSequence = std::max(resume.lastSequence + cutRows, cutNumber);
    resume.numberingExhausted = resume.lastSequence == LastNumber;
    return resume;
}
