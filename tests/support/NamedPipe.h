// A named pipe (mkfifo) where a test expects the program to find a file. Nothing of the program
// may wait on it; should something open it and wait for a peer, the pipe's guard plays that
// peer after a long while and says so, so that a failing test ends instead of hanging. Make it
// just before what it tests and let it go right after.
#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class NamedPipe {
public:
    explicit NamedPipe(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_made(::mkfifo(m_path.constData(), 0666) == 0)
        , m_guard([this] { Guard(); }) {}
    ~NamedPipe() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_guard.join();
        ::unlink(m_path.constData());
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool IsMade() const { return m_made; }
    // Something waited on the pipe until the guard played its peer.
    bool WasWaitedOn() {
        std::lock_guard lock(m_mutex);
        return m_waitedOn;
    }

private:
    // Far beyond what opening a file takes on a loaded machine: only a real wait gets there.
    static constexpr std::chrono::seconds Patience{60};

    void Guard() {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, Patience, [this] { return m_done; }))
            return;
        m_waitedOn = true;
        // Opening both ends completes a waiting opening on either; closing them again ends
        // what reads. Played again until let go, for whatever opens the pipe once more.
        do {
            const int peer = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (peer >= 0)
                ::close(peer);
            lock.lock();
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }));
    }

    const QByteArray m_path;
    const bool m_made;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_waitedOn = false;
    std::thread m_guard;
};
