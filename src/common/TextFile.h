// Text files of the program: lines ended by CR LF, text in UTF-8; readers take CR LF and LF alike.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>

// Reads a text file line by line. A failure (past the end, a line beyond any file of the program,
// a read error) is remembered for good: every later line fails too.
class LineReader {
public:
    explicit LineReader(QFile &file)
        : m_file(file) {}

    // The next line without its line end; empty once a failure has been remembered.
    std::optional<QString> Next();

private:
    QFile &m_file;
    bool m_failed = false;
};

// Writes a text file so that a failure part-way (disk full, device gone) leaves an earlier file
// of that name as it was: the lines go to a temporary file beside it, which replaces the old one
// only once everything was written. Where the folder takes no new file but the file itself may
// be written, the file is written in place, as a plain write would; a failure part-way then
// leaves it part-written, and is still reported.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString &path);

    // False when the file cannot be written: a folder, a device, a pipe, a read-only file, a
    // new name in a read-only folder, a name the file system refuses.
    bool Open();
    // Writes text and CR LF. A failure is remembered; later lines are still attempted.
    void WriteLine(const QString &text);
    // Writes lines already encoded, their line ends included.
    void Write(const QByteArray &lines);
    // True when every line was written and the file is in place; otherwise, unless it was
    // written in place, nothing changed.
    bool Commit();
    // Why opening or writing failed, for the user.
    QString ErrorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    QSaveFile m_file;
    QString m_error;
};
