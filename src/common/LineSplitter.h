// Lines of a text that arrives in pieces (a file read a chunk at a time, a file still being
// written), found in one pass over each byte, with a bound on a line's length: a longer line is
// a damaged one, skipped to its end without being kept.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

class LineSplitter {
public:
    explicit LineSplitter(qsizetype maxLineBytes)
        : m_maxLineBytes(maxLineBytes) {}

    // Calls line with each line completed by bytes (without its LF), in order, and tooLong once
    // for each line that grew past the bound. A last line without its LF waits for the next
    // bytes.
    void Feed(QByteArrayView bytes, const std::function<void(QByteArrayView)> &line,
              const std::function<void()> &tooLong);
    // The text ends here: a last line without its LF is a line too.
    void Finish(const std::function<void(QByteArrayView)> &line);

    // Bytes of a last line that waits for its end (none of a line too long, which is not kept).
    qsizetype PendingBytes() const { return m_pending.size(); }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    // The line under way was too long: its bytes up to its LF are dropped.
    bool m_skipping = false;
};
