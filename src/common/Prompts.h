// Every message box, input box and modal window of the program, and the hourglass pointer, go
// through this interface, so that tests can answer each box and check its icon, buttons, title
// and text. The windows show Qt's dialogs (QtPrompts); the command line writes on standard
// error.
#pragma once

#include <QString>

class QDialog;

enum class PromptIcon { Critical, Warning, Information, Question };
enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompts {
public:
    virtual ~Prompts() = default;

    // Modal message box; the texts are kept as the program gives them (a lone CR breaks a line).
    virtual PromptAnswer MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                                    const QString &text) = 0;
    // Modal input box; Cancel gives the empty text.
    virtual QString InputBox(const QString &title, const QString &prompt,
                             const QString &defaultText) = 0;
    // Shows a window of the program modally and returns its result code.
    virtual int ShowModal(QDialog &dialog) = 0;
    // The desktop's own dialog for a file to write; the empty text when cancelled.
    virtual QString SaveFileName(const QString &title, const QString &suggestedName,
                                 const QString &filter) = 0;
    // The desktop's own dialog for a file to read, opening on `folder`; empty when cancelled.
    virtual QString OpenFileName(const QString &title, const QString &folder,
                                 const QString &filter) = 0;
    // The hourglass over all the program's windows while it waits for the instrument, then the
    // normal pointer again.
    virtual void ShowWaitPointer() = 0;
    virtual void RestorePointer() = 0;
};
