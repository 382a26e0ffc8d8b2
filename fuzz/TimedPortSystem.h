// A port whose far end sends chosen bytes at chosen times on a clock of its own, for fuzzing the
// timing of replies: every wait moves the clock on to the next byte's arrival or to the end of
// the wait, so a schedule of many seconds runs at once. The line never hangs up.
#pragma once

#include "link/PortSystem.h"

#include <QList>

#include <cerrno>
#include <poll.h>

class TimedPortSystem : public PortSystem {
public:
    // byte arrives atMs milliseconds after the start; arrivals must come in time order.
    void Arrive(qint64 atMs, char byte) {
        m_arrivals.append({std::chrono::milliseconds(atMs), byte});
    }
    // The command lines written so far, CRs included.
    QByteArray written;

    Clock::time_point Now() override { return m_start + m_elapsed; }
    int OpenExclusive(const QByteArray &) override { return 3; }
    bool Configure(int) override { return true; }
    void Close(int) override {}
    qint64 Write(int, const char *data, qint64 size) override {
        written.append(data, size);
        return size;
    }
    qint64 Read(int, char *data, qint64 size) override {
        if (size < 1 || !Arrived()) {
            errno = EAGAIN;
            return -1;
        }
        *data = m_arrivals.at(m_next++).byte;
        return 1;
    }
    short Wait(int, short events, int timeoutMs) override {
        if (events & POLLOUT)
            return POLLOUT;
        if (Arrived())
            return POLLIN;
        const Clock::duration end = m_elapsed + std::chrono::milliseconds(timeoutMs);
        if (m_next < m_arrivals.size() && m_arrivals.at(m_next).at <= end) {
            m_elapsed = m_arrivals.at(m_next).at;
            return POLLIN;
        }
        m_elapsed = end;
        return 0;
    }
    int OutputPending(int) override { return 0; }
    int InputPending(int) override {
        qsizetype arrived = m_next;
        while (arrived < m_arrivals.size() && m_arrivals.at(arrived).at <= m_elapsed)
            ++arrived;
        return int(arrived - m_next);
    }
    quint32 TakeLineErrors(int) override { return 0; }

private:
    struct Arrival {
        Clock::duration at;
        char byte;
    };
    bool Arrived() const {
        return m_next < m_arrivals.size() && m_arrivals.at(m_next).at <= m_elapsed;
    }

    // Any fixed point: only differences count.
    const Clock::time_point m_start = Clock::time_point(std::chrono::hours(1));
    Clock::duration m_elapsed{};
    QList<Arrival> m_arrivals;
    qsizetype m_next = 0;
};
