/*
 * Forwards every call to another port system and reports openings, closes and each transferred
 * byte to the observer when one is set. errno is saved and restored around each report, so a
 * caller testing errno after a failed call still sees the wrapped system's value.
 */
#include "link/ObservedPortSystem.h"

#include <cerrno>

int ObservedPortSystem::OpenExclusive(const QByteArray &path) {
    const int fd = m_system.OpenExclusive(path);
    if (m_observer) {
        // The observer's own calls must not change what the caller reads in errno.
        const int error = errno;
        m_observer->Opened(path, fd >= 0);
        errno = error;
    }
    return fd;
}

void ObservedPortSystem::Close(int fd) {
    m_system.Close(fd);
    if (m_observer)
        m_observer->Closed();
}

qint64 ObservedPortSystem::Write(int fd, const char *data, qint64 size) {
    const qint64 count = m_system.Write(fd, data, size);
    // Only bytes actually moved are reported: a count of 0 or -1, such as EAGAIN on the
    // non-blocking descriptor, gives no Sent call.
    if (m_observer && count > 0) {
        const int error = errno;
        m_observer->Sent(QByteArrayView(data, count));
        errno = error;
    }
    return count;
}

qint64 ObservedPortSystem::Read(int fd, char *data, qint64 size) {
    const qint64 count = m_system.Read(fd, data, size);
    if (m_observer && count > 0) {
        const int error = errno;
        m_observer->Received(QByteArrayView(data, count));
        errno = error;
    }
    return count;
}
