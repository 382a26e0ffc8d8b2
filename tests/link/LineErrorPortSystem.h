// The real terminal calls plus what a pseudo-terminal cannot produce: line errors (a test names
// the check at which the port reports its error word), an output queue that never drains and a
// dead device that keeps chattering.
// Also notes the pointer that the prompts show at every check.
#pragma once

#include "ScriptedPrompts.h"
#include "link/PortSystem.h"

#include <QList>

#include <chrono>
#include <poll.h>
#include <thread>

class LineErrorPortSystem : public TermiosPortSystem {
public:
    // The n-th line-error check from now (1 = the next) reports word.
    void InjectAt(int n, quint32 word) {
        m_injectAt = checks + n;
        m_word = word;
    }

    quint32 TakeLineErrors(int fd) override {
        ++checks;
        waitCursorSeen = waitCursorSeen || (prompts && prompts->waitPointer);
        const quint32 real = TermiosPortSystem::TakeLineErrors(fd);
        return checks == m_injectAt ? real | m_word : real;
    }

    int OutputPending(int fd) override {
        return stuckOutput ? 1 : TermiosPortSystem::OutputPending(fd);
    }

    // A dead device that still hands over a byte now and then: every wait reports a hang-up,
    // and from then on every read gives one byte, one millisecond apart.
    short Wait(int fd, short events, int timeoutMs) override {
        if (!chatterAfterHangUp)
            return TermiosPortSystem::Wait(fd, events, timeoutMs);
        m_hungUp = true;
        return POLLIN | POLLHUP;
    }
    qint64 Read(int fd, char *data, qint64 size) override {
        if (!m_hungUp)
            return TermiosPortSystem::Read(fd, data, size);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *data = 'x';
        return 1;
    }

    // Whose pointer is noted.
    const ScriptedPrompts *prompts = nullptr;
    int checks = 0;
    bool stuckOutput = false; // as when the adapter vanishes while a line drains
    bool chatterAfterHangUp = false;
    bool waitCursorSeen = false;

private:
    bool m_hungUp = false;
    int m_injectAt = -1;
    quint32 m_word = 0;
};
