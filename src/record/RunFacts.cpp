/*
 * Writes and reads the facts file beside a recording, and keeps one such file while rows go in.
 * FactsText renders ranges as titled groups of escaped name=value lines, ParseFacts reads them
 * back and skips what does not parse, and ReadFacts limits how many bytes it reads. RunFactsFile
 * holds the ranges in memory from Open on, adds a range in Note whenever the facts differ from the
 * open one, and rewrites the whole file on each new range and on Close. RangeOf resolves a row to
 * its range; an open range ends where the next one begins.
 */
#include "record/RunFacts.h"

#include "common/PlainFile.h"
#include "common/TextFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// A range a run of a few hundred bytes: far more ranges than any recording gets.
constexpr qint64 MaxFactsBytes = 16 << 20;

// Works on the UTF-8 bytes, so each byte of a multi-byte character, being 0x80 or above, passes
// through unchanged; only the backslash, the bytes below 0x20 and 0x7f are rewritten, a tab (9)
// becoming \x09 through the two-digit padding.
QByteArray Escaped(const QString &text) {
    QByteArray escaped;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            escaped += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            escaped += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            escaped += c;
    }
    return escaped;
}

// Reverses Escaped: a doubled backslash gives one, and a backslash, x and two hex digits give that
// byte; any other backslash is kept as it stands, so hand-edited text always reads, e.g. a\x09b
// gives a, a tab, b.
QString Unescaped(const QByteArray &text) {
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Up to three bytes after the current one; mid stops at the end, so a trailing backslash
        // gets an empty next and is copied as it is.
        const QByteArray next = text.mid(i + 1, 3);
        if (text.at(i) == '\\' && next.startsWith('\\')) {
            bytes += '\\';
            i += 1;
        } else if (text.at(i) == '\\' && next.size() == 3 && next.at(0) == 'x' &&
                   isHex(next.at(1)) && isHex(next.at(2))) {
            bytes += char(next.mid(1).toInt(nullptr, 16));
            i += 3;
        } else {
            bytes += text.at(i);
        }
    }
    // Bytes that do not form valid UTF-8 become replacement characters rather than failing the
    // read.
    return QString::fromUtf8(bytes);
}

} // namespace

QString FactsPath(const QString &recordingPath) {
    return recordingPath + FactsSuffix;
}

bool IsFactsPath(const QString &path) {
    return path.endsWith(FactsSuffix);
}

// Each group after the first starts with a CR LF, which with the previous fact's own CR LF leaves
// a blank line between groups; an open range {26, 0} gets an empty upper bound, [rows 26-].
QByteArray FactsText(const QList<FactRange> &ranges) {
    QByteArray text;
    for (const FactRange &range : ranges) {
        if (!text.isEmpty())
            text += "\r\n";
        text += "[rows " + QByteArray::number(range.first) + '-' +
                (range.last > 0 ? QByteArray::number(range.last) : QByteArray()) + "]\r\n";
        for (const auto &[name, value] : range.facts) {
            // A name holds no "=" and starts no group.
            QByteArray key = Escaped(name).replace('=', "\\x3d");
            if (key.startsWith('['))
                key.replace(0, 1, "\\x5b");
            // Values need no '=' escape: ParseFacts splits each line at its first '=' only.
            text += key + '=' + Escaped(value) + "\r\n";
        }
    }
    return text;
}

QList<FactRange> ParseFacts(const QByteArray &text) {
    // The first row is 1 to 18 digits without a leading zero, so it always fits a qint64; the last
    // may be any digits or none.
    static const QRegularExpression title(
        QStringLiteral("^\\[rows ([1-9][0-9]{0,17})-([0-9]*)\\]$"));
    QList<FactRange> ranges;
    bool inRange = false;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Any line starting with '[' is taken as a title; a damaged one clears inRange, so the
        // facts below it are dropped until the next good title, as are facts before the first
        // title.
        if (line.startsWith('[')) {
            const QRegularExpressionMatch match = title.match(QString::fromLatin1(line));
            const qint64 first = match.hasMatch() ? match.captured(1).toLongLong() : 0;
            bool ok = match.hasMatch();
            const qint64 last =
                ok && !match.captured(2).isEmpty() ? match.captured(2).toLongLong(&ok) : 0;
            inRange = ok && (last == 0 || last >= first);
            if (inRange)
                ranges.append({first, last, {}});
            continue;
        }
        // equals > 0 skips lines with no '=' and lines with an empty name.
        const qsizetype equals = line.indexOf('=');
        if (inRange && equals > 0)
            ranges.last().facts.append(
                {Unescaped(line.left(equals)), Unescaped(line.mid(equals + 1))});
    }
    return ranges;
}

QList<FactRange> ReadFacts(const QString &recordingPath) {
    const std::optional<QByteArray> text = ReadSmallFile(FactsPath(recordingPath), MaxFactsBytes);
    return text ? ParseFacts(*text) : QList<FactRange>();
}

const FactRange *RangeOf(const QList<FactRange> &ranges, qint64 line) {
    const FactRange *found = nullptr;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const FactRange &range = ranges.at(i);
        // An open range ends where the next one begins.
        const qint64 end = range.last > 0 ? range.last
                           : i + 1 < ranges.size() && ranges.at(i + 1).first > range.first
                               ? ranges.at(i + 1).first - 1
                               : std::numeric_limits<qint64>::max();
        if (range.first <= line && line <= end)
            found = &range;
    }
    return found;
}

// When a name appears twice, the first value is the one returned.
QString FactValue(const RunFacts &facts, const QString &name) {
    const auto found = std::find_if(facts.cbegin(), facts.cend(),
                                    [&name](const auto &fact) { return fact.first == name; });
    return found == facts.cend() ? QString() : found->second;
}

// m_open stays false even when ranges were read: a range an earlier run left open is not this
// writer's, and the first Note closes it rather than extending it.
void RunFactsFile::Open(const QString &recordingPath, bool fresh) {
    m_path = recordingPath;
    m_ranges = fresh ? QList<FactRange>() : ReadFacts(recordingPath);
    m_open = false;
    m_lastRow = 0;
    m_error.clear();
}

bool RunFactsFile::Note(qint64 row, const RunFacts &facts) {
    // Same facts as this writer's open range: only the last row moves, and nothing is written
    // until the facts change or Close.
    if (m_open && m_ranges.last().facts == facts) {
        m_lastRow = row;
        return true;
    }
    // The range before, this writer's or one a run that ended abruptly left open, ends here.
    if (!m_ranges.isEmpty() && m_ranges.last().last == 0 && m_ranges.last().first < row)
        m_ranges.last().last = m_open ? m_lastRow : row - 1;
    m_ranges.append({row, 0, facts});
    m_open = true;
    m_lastRow = row;
    // A failed Write still leaves the new range and m_open in memory.
    return Write();
}

// The path and ranges are cleared whether or not the last write succeeded, so IsOpen is false
// afterwards while m_error keeps the reason.
bool RunFactsFile::Close() {
    bool written = true;
    if (m_open) {
        m_ranges.last().last = m_lastRow;
        written = Write();
    }
    m_path.clear();
    m_ranges.clear();
    m_open = false;
    return written;
}

// The whole file is rewritten from m_ranges each time; when Open or Commit fails, m_error gets the
// facts path with the writer's reason.
bool RunFactsFile::Write() {
    TextFileWriter file(FactsPath(m_path));
    if (file.Open()) {
        file.Write(FactsText(m_ranges));
        if (file.Commit())
            return true;
    }
    m_error = FactsPath(m_path) + QStringLiteral(": ") + file.ErrorString();
    return false;
}
