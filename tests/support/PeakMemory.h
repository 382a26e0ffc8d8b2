// How far the process's resident memory rose over a stretch of a test: the kernel's high-water
// mark is set back to the present size when the stretch begins. For bounds far above what the
// stretch needs (a file of any size read in bounded memory), never for speed.
#pragma once

#include <QByteArray>
#include <QFile>

// GCC tells AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define AMPELIO_ADDRESS_SANITIZED true
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMPELIO_ADDRESS_SANITIZED true
#endif
#endif
#ifndef AMPELIO_ADDRESS_SANITIZED
#define AMPELIO_ADDRESS_SANITIZED false
#endif

class PeakMemory {
public:
    // Under AddressSanitizer the resident size also holds its shadow memory and the freed blocks
    // it keeps back: a bound on it says nothing of the program's own there.
    static constexpr bool Meaningful = !AMPELIO_ADDRESS_SANITIZED;

    PeakMemory() {
        // "5" sets the high-water mark back to the present resident size.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_start = Status("VmRSS:");
    }

    // False when the mark could not be set back: the rise is then unknown.
    bool IsReset() const { return m_reset; }
    // Bytes the peak rose above the size at the start.
    qint64 RiseBytes() const { return Status("VmHWM:") - m_start; }

private:
    static qint64 Status(const QByteArray &field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return 0;
    }

    bool m_reset = false;
    qint64 m_start = 0;
};
