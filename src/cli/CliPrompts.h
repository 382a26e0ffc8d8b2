// The prompts of the command line: a message box becomes one line on standard error, its title
// and its text, and gets its escape answer (OK, Cancel or No) at once; nothing waits for the
// user, and no window can show.
#pragma once

#include "common/Prompts.h"

class Console;

class CliPrompts : public Prompts {
public:
    explicit CliPrompts(Console &console);

    PromptAnswer MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                            const QString &text) override;
    QString InputBox(const QString &title, const QString &prompt,
                     const QString &defaultText) override;
    int ShowModal(QDialog &dialog) override;
    QString SaveFileName(const QString &title, const QString &suggestedName,
                         const QString &filter) override;
    QString OpenFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    // The status display says what the link waits for.
    void ShowWaitPointer() override {}
    void RestorePointer() override {}

private:
    void Tell(const QString &title, const QString &text);

    Console &m_console;
};
