// Runs a program to its end while this process's event loop keeps running: the program under
// test (a window built in this process) may have to answer the child on this same thread.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

struct ProcessRun {
    int exitCode = -1;
    bool finished = false; // ended normally within the time given
    QString out;
    QString err;
};

inline ProcessRun
RunToEnd(const QString &program, const QStringList &arguments,
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
         int timeoutMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessRun run;
    if (!process.waitForStarted(timeoutMs))
        return run;
    run.finished =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs) &&
        process.exitStatus() == QProcess::NormalExit;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
