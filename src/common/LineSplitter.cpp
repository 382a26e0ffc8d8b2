/*
 * Splits incoming bytes at each LF. Complete lines go straight from the input when nothing is
 * pending, and only a partial last line is buffered. A line past the bound is dropped, and its
 * remaining bytes are skipped up to its LF.
 */
#include "common/LineSplitter.h"

#include <cstring>

void LineSplitter::Feed(QByteArrayView bytes, const std::function<void(QByteArrayView)> &line,
                        const std::function<void()> &tooLong) {
    const char *next = bytes.data();
    const char *const end = next + bytes.size();
    while (next < end) {
        const auto *found = static_cast<const char *>(std::memchr(next, '\n', size_t(end - next)));
        const char *const pieceEnd = found ? found : end;
        const QByteArrayView piece(next, pieceEnd - next);
        next = found ? found + 1 : end;
        if (m_skipping) {
            // Skipping ends at this piece's LF, and the bytes after it start a fresh line.
            m_skipping = !found;
            continue;
        }
        if (m_pending.size() + piece.size() > m_maxLineBytes) {
            m_pending.clear();
            // squeeze frees the oversized buffer instead of keeping its capacity.
            m_pending.squeeze();
            m_skipping = !found;
            tooLong();
            continue;
        }
        if (!found) {
            m_pending.append(piece);
        } else if (m_pending.isEmpty()) {
            line(piece);
        } else {
            m_pending.append(piece);
            line(m_pending);
            m_pending.clear();
        }
    }
}

void LineSplitter::Finish(const std::function<void(QByteArrayView)> &line) {
    if (!m_pending.isEmpty())
        line(m_pending);
    m_pending.clear();
    m_skipping = false;
}
