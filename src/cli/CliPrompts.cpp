/*
 * Answers every prompt at once and without a window: boxes and input prompts become one line
 * through the console's Complain, a message box gets the answer that declines, and dialogs and
 * file pickers give rejection or an empty name.
 */
#include "cli/CliPrompts.h"

#include "cli/Console.h"

#include <QRegularExpression>

CliPrompts::CliPrompts(Console &console)
    : m_console(console) {}

void CliPrompts::Tell(const QString &title, const QString &text) {
    // The box's lines, broken by CR or LF, become one.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // A run of CR and LF is one match, so title "Port" with text "a\r\nb" becomes "Port: a b".
    m_console.Complain(title + QStringLiteral(": ") +
                       QString(text).replace(lineBreaks, QStringLiteral(" ")));
}

PromptAnswer CliPrompts::MessageBox(PromptIcon, PromptButtons buttons, const QString &title,
                                    const QString &text) {
    Tell(title, text);
    // OkCancel gives Cancel and YesNo gives No, so a caller that asked before acting goes on as if
    // declined; Ok falls through to Ok.
    switch (buttons) {
    case PromptButtons::OkCancel:
        return PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

QString CliPrompts::InputBox(const QString &title, const QString &prompt, const QString &) {
    Tell(title, prompt);
    // Empty whatever default the caller passed: no text is ever entered.
    return {};
}

int CliPrompts::ShowModal(QDialog &) {
    return 0; // rejected: there is no window to show
}

QString CliPrompts::SaveFileName(const QString &, const QString &, const QString &) {
    return {};
}

QString CliPrompts::OpenFileName(const QString &, const QString &, const QString &) {
    return {};
}
