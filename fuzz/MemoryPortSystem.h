// A port whose far end is a fixed byte string, for fuzzing the serial layer: every byte can be
// read once, then the line hangs up. Line errors can be reported at a chosen check.
#pragma once

#include "link/PortSystem.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

class MemoryPortSystem : public PortSystem {
public:
    explicit MemoryPortSystem(QByteArray incoming)
        : m_incoming(std::move(incoming)) {}

    // The n-th line-error check (1 = the first) reports word; 0 = never.
    void ReportLineErrorAt(int check, quint32 word) {
        m_errorCheck = check;
        m_errorWord = word;
    }
    // Every n-th read finds nothing pending (EAGAIN) before the byte is there; 0 = never.
    void StallEvery(int reads) { m_stallEvery = reads; }

    int OpenExclusive(const QByteArray &) override { return 3; }
    bool Configure(int) override { return true; }
    void Close(int) override {}
    qint64 Write(int, const char *, qint64 size) override { return size; }
    qint64 Read(int, char *data, qint64 size) override {
        if (m_stallEvery > 0 && ++m_reads % m_stallEvery == 0) {
            errno = EAGAIN;
            return -1;
        }
        const qint64 count = qMin<qint64>(size, m_incoming.size() - m_position);
        if (count <= 0) {
            errno = EAGAIN;
            return -1;
        }
        std::memcpy(data, m_incoming.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    short Wait(int, short events, int) override {
        if (m_position >= m_incoming.size())
            return POLLHUP;
        return events;
    }
    int OutputPending(int) override { return 0; }
    quint32 TakeLineErrors(int) override { return ++m_checks == m_errorCheck ? m_errorWord : 0; }

private:
    QByteArray m_incoming;
    qsizetype m_position = 0;
    int m_stallEvery = 0;
    int m_reads = 0;
    int m_checks = 0;
    int m_errorCheck = 0;
    quint32 m_errorWord = 0;
};
