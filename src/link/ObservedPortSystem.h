// A port system that tells an observer what passes through another one, so that every byte the
// serial layer sends or receives is seen in one place. With no observer it only passes the calls
// on.
#pragma once

#include "link/LineObserver.h"
#include "link/PortSystem.h"

class ObservedPortSystem : public PortSystem {
public:
    explicit ObservedPortSystem(PortSystem &system)
        : m_system(system) {}

    // None when null.
    void Observe(LineObserver *observer) { m_observer = observer; }

    Clock::time_point Now() override { return m_system.Now(); }
    int OpenExclusive(const QByteArray &path) override;
    bool Configure(int fd) override { return m_system.Configure(fd); }
    void Close(int fd) override;
    qint64 Write(int fd, const char *data, qint64 size) override;
    qint64 Read(int fd, char *data, qint64 size) override;
    short Wait(int fd, short events, int timeoutMs) override {
        return m_system.Wait(fd, events, timeoutMs);
    }
    int OutputPending(int fd) override { return m_system.OutputPending(fd); }
    int InputPending(int fd) override { return m_system.InputPending(fd); }
    quint32 TakeLineErrors(int fd) override { return m_system.TakeLineErrors(fd); }

private:
    PortSystem &m_system;
    LineObserver *m_observer = nullptr;
};
