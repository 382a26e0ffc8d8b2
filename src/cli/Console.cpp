/*
 * Puts every write to standard output and standard error under one mutex, so that the terminal's
 * status line is erased before each output line or complaint and drawn again after it. Output
 * lines go through a PipeBacklog when standard output is a pipe, otherwise straight to the
 * descriptor, and the first failure's reason is kept for OutputError.
 */
#include "cli/Console.h"

#include "common/DurableWrite.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carriage return to column 0, then the terminal's erase to end of line: the status text is
// blanked without starting a new line.
constexpr QByteArrayView EraseLine = "\r\033[K";

int TerminalWidth() {
    winsize size{};
    // 80 columns when the ioctl fails, as on a pipe or file, or reports a width of 0.
    return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

} // namespace

Console::Console() {
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode))
        m_pipe = std::make_unique<PipeBacklog>(STDOUT_FILENO);
}

void Console::EnableStatusDisplay() {
    const std::lock_guard lock(m_mutex);
    m_statusDisplay = !m_quiet && ::isatty(STDOUT_FILENO) == 1;
}

bool Console::Print(const QString &line) {
    const std::lock_guard lock(m_mutex);
    EraseStatus();
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool written = m_pipe ? Handed(m_pipe->Append(bytes)) : WriteAll(STDOUT_FILENO, bytes);
    // A Stalled result has already set its own reason in Handed, so this keeps it; a Failed one
    // takes errno's text.
    if (!written && m_outputError.isEmpty())
        m_outputError = QString::fromLocal8Bit(std::strerror(errno));
    DrawStatus();
    return written;
}

bool Console::Handed(PipeBacklog::Result result) {
    if (result == PipeBacklog::Result::Stalled)
        m_outputError = QStringLiteral("its reader stalled (%1 KiB of lines not taken)")
                            .arg((m_pipe->Waiting() + 1023) / 1024);
    return result == PipeBacklog::Result::Taken;
}

void Console::Complain(const QString &text) {
    const std::lock_guard lock(m_mutex);
    EraseStatus();
    WriteAll(STDERR_FILENO, "ampelio-cli: " + text.toUtf8() + '\n');
    DrawStatus();
}

void Console::Tell(const QString &text) {
    if (!m_quiet)
        Complain(text);
}

void Console::EnableTrace() {
    m_trace = std::make_unique<LineTrace>([this](const QString &line) { Complain(line); });
}

bool Console::Finish() {
    const std::lock_guard lock(m_mutex);
    EraseStatus();
    m_status.clear();
    // No pipe, or nothing waiting, is success without draining.
    return !m_pipe || m_pipe->Waiting() == 0 || Handed(m_pipe->Drain());
}

void Console::ShowStatus(const QString &text) {
    const std::lock_guard lock(m_mutex);
    m_status = text;
    EraseStatus();
    DrawStatus();
}

void Console::ClearStatus() {
    const std::lock_guard lock(m_mutex);
    EraseStatus();
    m_status.clear();
}

void Console::DrawStatus() {
    if (!m_statusDisplay || m_status.isEmpty())
        return;
    // One line whatever the terminal's width, so that the next drawing replaces it whole.
    WriteAll(STDOUT_FILENO, m_status.left(TerminalWidth() - 1).toUtf8());
}

void Console::EraseStatus() {
    if (m_statusDisplay && !m_status.isEmpty())
        WriteAll(STDOUT_FILENO, EraseLine.toByteArray());
}
