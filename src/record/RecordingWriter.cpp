#include "record/RecordingWriter.h"

#include "common/PlainFile.h"
#include "common/WriterLock.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RecordingWriter::~RecordingWriter() {
    Close();
}

RecordingWriter::Opened RecordingWriter::Open(const QString &path, const QString &name) {
    Close();
    m_error.clear();
    m_file.setFileName(path);
    // Read and written through one descriptor: what is read is the file that is appended to.
    if (const QString failed =
            OpenPlainFile(m_file, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
        !failed.isEmpty()) {
        Fail(failed);
        return Opened::Failed;
    }
    // One writer per recording: rows of two writers would interleave without a word.
    if (const QString refused = TakeWriterLock(m_file.handle(), name); !refused.isEmpty()) {
        m_file.close();
        Fail(refused);
        return Opened::Held;
    }
    m_path = path;
    m_resumed = InspectRecording(m_file.handle());
    m_completion = m_resumed.completion;
    return Opened::Open;
}

bool RecordingWriter::Append(const QByteArray &rows) {
    if (!Finish())
        return false;
    if (!m_file.isOpen())
        return Fail(SystemError(EBADF));
    // Rows written into a file that is no longer under its name would be lost without a word.
    switch (Whereabouts()) {
    case Presence::Here:
        break;
    case Presence::Removed:
        return Fail(QStringLiteral("the file was removed"));
    case Presence::Replaced:
        return Fail(QStringLiteral("the file was replaced by another of its name"));
    }
    const QByteArray bytes = m_completion + rows;
    if (bytes.isEmpty())
        return true;
    // Written to the descriptor itself, whose failure tells its reason (a full disk), where
    // QFile's partly done write tells none.
    if (!WriteAll(m_file.handle(), bytes))
        return Fail(SystemError(errno));
    m_completion.clear();
    m_sync.Start(m_file.handle());
    return true;
}

bool RecordingWriter::Finish() {
    const int error = m_sync.Finish();
    return error == 0 || Fail(SystemError(error));
}

RecordingWriter::Presence RecordingWriter::Whereabouts() const {
    struct stat opened {};
    struct stat named {};
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0 ||
        ::fstat(m_file.handle(), &opened) != 0)
        return Presence::Removed;
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return Presence::Replaced;
    // Its name looked at first: a removal between the two looks leaves it without links.
    return opened.st_nlink == 0 ? Presence::Removed : Presence::Here;
}

qint64 RecordingWriter::Size() const {
    struct stat info {};
    return ::fstat(m_file.handle(), &info) == 0 ? qint64(info.st_size) : 0;
}

void RecordingWriter::Close() {
    // The descriptor stays until its last sync is done with it.
    Finish();
    m_file.close();
    m_resumed = {};
    m_completion.clear();
}

bool RecordingWriter::Fail(const QString &reason) {
    m_error = reason;
    return false;
}
