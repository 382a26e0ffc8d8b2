/*
 * Writes a buffer completely, looping over partial writes, and runs fdatasync on a separate thread
 * whose errno Finish collects later.
 */
#include "common/DurableWrite.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        // A write that moves zero bytes gets EIO, so errno tells the caller why.
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        done += count;
    }
    return true;
}

void BackgroundSync::Start(int fd) {
    m_sync = std::async(std::launch::async, [fd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
}

int BackgroundSync::Finish() {
    return m_sync.valid() ? m_sync.get() : 0;
}
