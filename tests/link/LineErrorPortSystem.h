// The real terminal calls plus what a pseudo-terminal cannot produce: line errors (a test names
// the check at which the port reports its error word) and an output queue that never drains.
// Also notes the pointer at every check.
#pragma once

#include "PortSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>

class LineErrorPortSystem : public TermiosPortSystem {
public:
    // The n-th line-error check from now (1 = the next) reports word.
    void InjectAt(int n, quint32 word) {
        m_injectAt = checks + n;
        m_word = word;
    }

    quint32 TakeLineErrors(int fd) override {
        ++checks;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorSeen = waitCursorSeen || (cursor && cursor->shape() == Qt::WaitCursor);
        const quint32 real = TermiosPortSystem::TakeLineErrors(fd);
        return checks == m_injectAt ? real | m_word : real;
    }

    int OutputPending(int fd) override {
        return stuckOutput ? 1 : TermiosPortSystem::OutputPending(fd);
    }

    int checks = 0;
    bool stuckOutput = false; // as when the adapter vanishes while a line drains
    bool waitCursorSeen = false;

private:
    int m_injectAt = -1;
    quint32 m_word = 0;
};
