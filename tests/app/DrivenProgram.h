// The test's side of driven_program: the real program in a process of its own, its boxes
// reported line by line and answered by commands. The including suite defines DRIVEN_PROGRAM,
// the path of the built driven_program.
#pragma once

#include "ProgramProcess.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

class DrivenProgram {
public:
    // Long enough for a start on a loaded machine; a step that never comes fails at its end.
    static constexpr int TimeoutMs = 30000;

    // A copy of the program in folder of its own, with the usual parameters file.
    QTemporaryDir folder;
    // Its recordings, so that no other run's list is offered back.
    QTemporaryDir dataHome;
    QTemporaryDir runtime;

    // The copy's path, "" when it cannot be made.
    QString Copy() { return ProgramProcess::Copy(folder, QStringLiteral(DRIVEN_PROGRAM)); }
    QString FilePath(const QString &name) const { return folder.filePath(name); }

    // Starts the copy with Com1 on com1.
    bool Start(const QString &com1 = QString()) {
        const QString program = folder.filePath(QStringLiteral("ampelio"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        m_process =
            ProgramProcess::Start(program, runtime.path(), com1, QProcess::ForwardedErrorChannel);
        m_lines.clear();
        m_read = 0;
        return m_process->waitForStarted(TimeoutMs);
    }

    QProcess &Process() { return *m_process; }

    void Send(const QString &command) { m_process->write(command.toUtf8() + '\n'); }

    // Waits for line among those not yet read, and reads up to it.
    bool WaitFor(const QString &line) {
        return WaitForMatch(line, [&](const QString &read) { return read == line; });
    }
    // The same for the first line that begins with prefix.
    bool WaitForPrefix(const QString &prefix) {
        return WaitForMatch(prefix, [&](const QString &read) { return read.startsWith(prefix); });
    }

    // The lines not yet read.
    QStringList Unread() {
        Collect();
        return m_lines.mid(m_read);
    }

    // Once it answers, every signal sent and command written before has been handled. One
    // round trip is not enough: a signal whose handler ran while the program had already
    // picked up the ping is seen by its event loop only on its next turn.
    bool Sync() {
        for (int i = 0; i < 2; ++i) {
            Send(QStringLiteral("ping"));
            if (!WaitFor(QStringLiteral("pong")))
                return false;
        }
        return true;
    }

    void Raise(int number) { ::kill(pid_t(m_process->processId()), number); }
    // Raises the signal and waits until the program has taken it in.
    bool Signal(int number) {
        Raise(number);
        return Sync();
    }

    // True when the program has ended normally with code 0.
    bool WaitEnded() {
        const bool ended =
            QTest::qWaitFor([&] { return m_process->state() == QProcess::NotRunning; }, TimeoutMs);
        return ended && m_process->exitStatus() == QProcess::NormalExit &&
               m_process->exitCode() == 0;
    }

    ~DrivenProgram() {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(TimeoutMs);
        }
    }

private:
    template <class Match> bool WaitForMatch(const QString &what, Match match) {
        const auto found = [&] {
            Collect();
            for (qsizetype i = m_read; i < m_lines.size(); ++i) {
                if (match(m_lines.at(i))) {
                    m_read = i + 1;
                    return true;
                }
            }
            return false;
        };
        if (QTest::qWaitFor(found, TimeoutMs))
            return true;
        qWarning("Not seen: %s; lines: %s", qPrintable(what), qPrintable(m_lines.join(" / ")));
        return false;
    }

    void Collect() {
        while (m_process->canReadLine())
            m_lines << QString::fromUtf8(m_process->readLine()).chopped(1);
    }

    std::unique_ptr<QProcess> m_process;
    QStringList m_lines;
    qsizetype m_read = 0;
};
