// The real program as a process of its own, for suites that start it: a copy in a folder of its
// own beside a parameters file that restores without a message box (port Com1), so that nothing
// waits for an answer and the build's own folder stays untouched. The including suite defines
// AMPELIO_EXE, the path of the built program (or gives another build of it to Copy).
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace ProgramProcess {

// The copy's path, or "" when it cannot be made.
inline QString Copy(const QTemporaryDir &folder,
                    const QString &executable = QStringLiteral(AMPELIO_EXE)) {
    const QString program = folder.filePath(QStringLiteral("ampelio"));
    QFile parameters(folder.filePath(QStringLiteral("KV5270.PAR")));
    if (!QFile::copy(executable, program) || !parameters.open(QIODevice::WriteOnly))
        return QString();
    parameters.write("Ampelio - KV5270 multimeter control software\r\n"
                     "Title : Measurements parameters\r\n 0 \r\n1\r\n100\r\n10\r\n-10\r\n"
                     " 0 \r\n 0 \r\n 0 \r\n");
    return program;
}

// Starts program on the offscreen platform with its lock in runtimeDir and Com1 on com1.
inline std::unique_ptr<QProcess>
Start(const QString &program, const QString &runtimeDir, const QString &com1 = QString(),
      QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtimeDir);
    environment.insert("AMPELIO_COM1", com1);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    process->start(program, {});
    return process;
}

} // namespace ProgramProcess
