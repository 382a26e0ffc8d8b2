// Rows that must survive a power cut: each in the system's hands at once, on the disk before the
// next one, without the writer waiting for the disk in between.
#pragma once

#include <QByteArray>

#include <future>

// Writes all of bytes to the descriptor, again after an interrupted call; false when it cannot
// (a closed pipe, a full disk), with errno telling why.
bool WriteAll(int fd, const QByteArray &bytes);

// One descriptor's data put on the disk in the background, waited for before the next write.
class BackgroundSync {
public:
    void Start(int fd);
    // 0 when the last start reached the disk (or none was made), else its errno.
    int Finish();

private:
    std::future<int> m_sync;
};
