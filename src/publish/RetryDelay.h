// How long the publisher waits before it tries the broker again: 1 s after a failure, twice as
// long after each further one, never more than a minute, and 1 s again once the broker took a
// connection.
#pragma once

#include <chrono>

class RetryDelay {
public:
    static constexpr std::chrono::seconds First{1};
    static constexpr std::chrono::seconds Longest{60};

    // The wait after a failed or lost connection; the next one is longer.
    std::chrono::seconds Failed();
    // The broker took the connection: the next failure waits the first delay again.
    void Succeeded() { m_next = First; }

private:
    std::chrono::seconds m_next = First;
};
