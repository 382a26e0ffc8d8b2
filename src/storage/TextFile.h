// Text files of the program: lines ended by CR LF, text in UTF-8; readers take CR LF and LF alike.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>

// Opens path for reading. Only a plain file opens: a folder cannot, and a device or a pipe must
// not, since opening one can block the program.
bool OpenForReading(QFile &file);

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
// only once everything was written.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString &path)
        : m_file(path) {}

    // False when the file cannot be written: a folder, a device, a read-only file or folder, a
    // name the file system refuses.
    bool Open();
    // Writes text and CR LF. A failure is remembered; later lines are still attempted.
    void WriteLine(const QString &text);
    // True when every line was written and the file is in place; otherwise nothing changed.
    bool Commit();

private:
    QSaveFile m_file;
};
