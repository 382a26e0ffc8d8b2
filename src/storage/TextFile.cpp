#include "TextFile.h"

#include <QFileInfo>

namespace {

// No file of the program holds a line near this long; a longer one is taken as a failed read
// rather than read into memory whole.
constexpr qint64 MaxLineBytes = 1 << 20;

// A plain file, or the name of none yet; a folder, a device or a pipe is neither.
bool IsPlainFileName(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() || !info.exists();
}

} // namespace

bool OpenForReading(QFile &file) {
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

std::optional<QString> LineReader::Next() {
    if (m_failed || m_file.atEnd()) {
        m_failed = true;
        return std::nullopt;
    }
    QByteArray line = m_file.readLine(MaxLineBytes + 1);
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

bool TextFileWriter::Open() {
    const QString path = m_file.fileName();
    // A device or a pipe would be replaced by a plain file, not written to.
    if (!IsPlainFileName(path))
        return false;
    // The temporary file beside it says nothing of whether the file system takes the name
    // itself (too long, a character it refuses): a new name is tried first.
    if (!QFileInfo::exists(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        probe.remove();
    }
    return m_file.open(QIODevice::WriteOnly);
}

void TextFileWriter::WriteLine(const QString &text) {
    // The file remembers a failed write and then refuses to replace the old file.
    m_file.write(text.toUtf8() + "\r\n");
}

bool TextFileWriter::Commit() {
    // The last buffered lines reach the disk here; their failure must keep the old file too.
    if (!m_file.flush())
        m_file.cancelWriting();
    return m_file.commit();
}
