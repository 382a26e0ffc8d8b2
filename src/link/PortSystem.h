// The operating-system calls of the serial layer behind one small interface: the termios one for
// the program, and a stand-in in tests for what a pseudo-terminal cannot show (line errors).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <chrono>
#include <linux/serial.h>
#include <termios.h>

class PortSystem {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PortSystem() = default;

    // The clock that reply and drain deadlines are counted on: the monotonic one, unless a
    // stand-in plays the line's timing on a clock of its own.
    virtual Clock::time_point Now() { return Clock::now(); }

    // Opens the device for exclusive reading and writing, non-blocking; -1 when it cannot be
    // opened or another holder (this program or another) has it.
    virtual int OpenExclusive(const QByteArray &path) = 0;
    // Applies 4800 baud, no parity, 8 data bits, 1 stop bit, raw, and empties the input queue;
    // false when refused.
    virtual bool Configure(int fd) = 0;
    // Puts back the line settings that Configure found, then closes.
    virtual void Close(int fd) = 0;
    // As write(2)/read(2) on the non-blocking descriptor.
    virtual qint64 Write(int fd, const char *data, qint64 size) = 0;
    virtual qint64 Read(int fd, char *data, qint64 size) = 0;
    // Waits up to timeoutMs for the descriptor to become readable (or writable). Returns the
    // poll(2) revents, 0 on time-out.
    virtual short Wait(int fd, short events, int timeoutMs) = 0;
    // Bytes still in the output queue; -1 when the driver cannot tell.
    virtual int OutputPending(int fd) = 0;
    // Bytes received and not read yet; 0 when the driver cannot tell.
    virtual int InputPending(int fd) {
        Q_UNUSED(fd);
        return 0;
    }
    // The line-error word (overrun, parity, framing, break bits) gathered since the last call;
    // reading it clears it.
    virtual quint32 TakeLineErrors(int fd) = 0;
};

// The real thing: POSIX terminal calls.
class TermiosPortSystem : public PortSystem {
public:
    int OpenExclusive(const QByteArray &path) override;
    bool Configure(int fd) override;
    void Close(int fd) override;
    qint64 Write(int fd, const char *data, qint64 size) override;
    qint64 Read(int fd, char *data, qint64 size) override;
    short Wait(int fd, short events, int timeoutMs) override;
    int OutputPending(int fd) override;
    int InputPending(int fd) override;
    quint32 TakeLineErrors(int fd) override;

private:
    // Error counters at the last reading, per open descriptor; the word reports their increase.
    QHash<int, serial_icounter_struct> m_counters;
    // The line settings each configured descriptor had before.
    QHash<int, termios> m_originalSettings;
};
