#include "CliRun.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QSocketNotifier>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

double Seconds(const timeval &time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Runs this thread's event loop until the process has ended, when its descriptor becomes
// readable; without such a descriptor (a kernel before 5.3) the wait that follows blocks instead.
void LoopUntilEnded(pid_t pid) {
    // The system call itself: the C library's wrapper lacks C linkage in some versions.
    const int ended = int(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0)
        return;
    QEventLoop loop;
    QSocketNotifier notifier(ended, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    notifier.setEnabled(false);
    ::close(ended);
}

} // namespace

CliRun RunCli(const QStringList &arguments) {
    QList<QByteArray> bytes = {AMPELIO_CLI};
    for (const QString &argument : arguments)
        bytes << argument.toLocal8Bit();
    QList<char *> argv;
    for (QByteArray &argument : bytes)
        argv << argument.data();
    argv << nullptr;
    // Its readable lines are not the benchmark's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, AMPELIO_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CliRun run;
    if (spawned != 0)
        return run;
    run.started = true;
    LoopUntilEnded(pid);
    // Reaped here rather than by QProcess, which does not give the child's usage.
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.succeeded = true;
    run.processorSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return run;
}
