// One recording open for appending rows, kept the same way by the window's recorder and the
// command line's log: it is opened where it left off and made whole before the next row, each
// row is in the system's hands at once and on the disk before the next, and a file removed or
// replaced under its name is noticed before a row would be lost in it.
#pragma once

#include "common/DurableWrite.h"
#include "record/RecordingResume.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    enum class Opened { Open, Failed, Held };
    // Opens the plain file at path for appending, made when missing, takes its writer lock and
    // reads where it left off (Resumed()); writes nothing, so that a caller may still leave a
    // file alone. Held: another writer holds it. ErrorString() says why it failed, naming the
    // file as name.
    Opened Open(const QString &path, const QString &name);
    bool IsOpen() const { return m_file.isOpen(); }
    const RecordingResume &Resumed() const { return m_resumed; }

    // Makes the file whole, as Resumed() says, before anything else goes in: the first Append
    // does it too.
    bool Resume() { return Append({}); }
    // Appends rows, CR LF ended; false, with ErrorString(), when they cannot go in: the file is
    // no longer the one under its path, the last rows did not reach the disk, or the write
    // failed (a full disk).
    bool Append(const QByteArray &rows);
    // The last rows on the disk; false, with ErrorString(), when they did not get there.
    bool Finish();

    enum class Presence { Here, Removed, Replaced };
    // Whether the file open here is still the one under its path: Removed when none is found
    // there (its folder gone or moved away included) or its last name was taken from it,
    // Replaced when another file holds the name.
    Presence Whereabouts() const;

    // The file's size, where the next rows go.
    qint64 Size() const;
    QString ErrorString() const { return m_error; }
    // Waits for the last rows to reach the disk, then lets the file go.
    void Close();

private:
    bool Fail(const QString &reason);

    QString m_path;
    QFile m_file;
    RecordingResume m_resumed;
    // Bytes that make the file whole, written before the first rows.
    QByteArray m_completion;
    QString m_error;
    // The last rows' way from the system's cache to the disk, which runs beside the program and
    // is awaited before the next rows.
    BackgroundSync m_sync;
};
