// A host on the loopback that never answers a connection, as one behind a network that drops
// what goes to it: a listener whose queue of connections is full, so that the system drops the
// SYN of any further one and the connecting side waits for an answer that never comes.
#pragma once

#include "BrokerFixture.h"

#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentHost {
public:
    SilentHost() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        // A queue of none holds one connection not accepted, which fills it.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(m_filler, reinterpret_cast<const sockaddr *>(&address), size);
        const bool filled = QTest::qWaitFor(
            [this] {
                pollfd filler{m_filler, POLLOUT, 0};
                return ::poll(&filler, 1, 0) == 1 && (filler.revents & POLLOUT);
            },
            60000);
        if (filled)
            m_port = ntohs(address.sin_port);
    }
    ~SilentHost() {
        ::close(m_filler);
        ::close(m_listener);
    }
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;

    // 0 when it could not be made.
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};
