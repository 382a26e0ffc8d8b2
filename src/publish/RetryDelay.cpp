#include "publish/RetryDelay.h"

#include <algorithm>

// Successive waits run 1, 2, 4, 8, 16, 32, 60, 60 s.
std::chrono::seconds RetryDelay::Failed() {
    const std::chrono::seconds wait = m_next;
    m_next = std::min(m_next * 2, Longest);
    return wait;
}
