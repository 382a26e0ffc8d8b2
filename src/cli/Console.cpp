#include "Console.h"

#include "DurableWrite.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView EraseLine = "\r\033[K";

int TerminalWidth() {
    winsize size{};
    return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

} // namespace

Console::Console(const QString &portText)
    : m_portText(portText) {}

void Console::EnableStatusDisplay() {
    m_statusDisplay = ::isatty(STDOUT_FILENO) == 1;
}

bool Console::Print(const QString &line) {
    EraseStatus();
    const bool written = WriteAll(STDOUT_FILENO, line.toUtf8() + '\n');
    DrawStatus();
    return written;
}

void Console::Complain(const QString &text) {
    EraseStatus();
    WriteAll(STDERR_FILENO, "ampelio-cli: " + text.toUtf8() + '\n');
    DrawStatus();
}

void Console::Finish() {
    EraseStatus();
    m_status.clear();
}

void Console::ShowStatus(const QString &text) {
    m_status = text;
    EraseStatus();
    DrawStatus();
}

void Console::ClearStatus() {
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
