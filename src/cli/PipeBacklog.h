// A pipe's writer that never waits for its reader: what the reader has not taken yet is kept,
// up to a bound, and handed over as the reader takes it, so that a stalled reader can neither
// hold up the readings nor eat the memory.
#pragma once

#include <QByteArray>

#include <chrono>

class PipeBacklog {
public:
    // Rows kept for a reader that does not take them: at a reading a second, hours of them.
    static constexpr qsizetype Bound = 1024 * 1024;

    explicit PipeBacklog(int fd)
        : m_fd(fd) {}

    enum class Result { Taken, Stalled, Failed };
    // Keeps bytes after those still waiting and hands the reader what it takes now. Stalled:
    // more than Bound is waiting. Failed: the pipe cannot be written (errno says why).
    Result Append(const QByteArray &bytes);
    // Hands what is waiting to the reader: until it has taken all of it, or took nothing for
    // a second (Stalled), or a second after a stop signal (Stalled).
    Result Drain();
    qsizetype Waiting() const { return m_waiting.size(); }

private:
    // Writes what the pipe takes without waiting.
    bool Hand();

    int m_fd;
    QByteArray m_waiting;
};
