#include "common/TextFile.h"

#include "common/PlainFile.h"

#include <QFileInfo>

namespace {

// No file of the program holds a line near this long; a longer one is taken as a failed read
// rather than read into memory whole.
constexpr qint64 MaxLineBytes = 1 << 20;

} // namespace

std::optional<QString> LineReader::Next() {
    if (m_failed || m_file.atEnd()) {
        m_failed = true;
        return std::nullopt;
    }
    // readLine(n) gives at most n - 1 bytes: one byte past the bound tells a line beyond it.
    QByteArray line = m_file.readLine(MaxLineBytes + 2);
    if (m_file.error() != QFileDevice::NoError ||
        (line.size() > MaxLineBytes && !line.endsWith('\n'))) {
        m_failed = true;
        return std::nullopt;
    }
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

TextFileWriter::TextFileWriter(const QString &path)
    : m_file(path) {
    m_file.setDirectWriteFallback(true);
}

bool TextFileWriter::Open() {
    const QString path = m_file.fileName();
    // A device or a pipe would be replaced by a plain file, or opened in place, which can block.
    if (!IsPlainFileName(path)) {
        m_error = NotPlainFile;
        return false;
    }
    // The temporary file beside it says nothing of whether the file system takes the name
    // itself (too long, a character it refuses): a new name is tried first.
    if (!QFileInfo::exists(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = probe.errorString();
            return false;
        }
        probe.remove();
    }
    return m_file.open(QIODevice::WriteOnly);
}

void TextFileWriter::WriteLine(const QString &text) {
    Write(text.toUtf8() + "\r\n");
}

void TextFileWriter::Write(const QByteArray &lines) {
    // The file remembers a failed write and then refuses to replace the old file.
    m_file.write(lines);
}

bool TextFileWriter::Commit() {
    // The last buffered lines reach the disk here; their failure must keep the old file too.
    if (!m_file.flush()) {
        m_error = m_file.errorString();
        m_file.cancelWriting();
    }
    return m_file.commit();
}
