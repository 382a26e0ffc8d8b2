// Every message box, input box and modal window of the program goes through this interface,
// so that tests can answer each one and check its icon, buttons, title and text.
#pragma once

#include <QString>

class QDialog;
class QWidget;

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
};

// The real dialogs, parented to the given window (the main window once it exists).
class QtPrompts : public Prompts {
public:
    void SetParentWindow(QWidget *parent) { m_parent = parent; }

    PromptAnswer MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                            const QString &text) override;
    QString InputBox(const QString &title, const QString &prompt,
                     const QString &defaultText) override;
    int ShowModal(QDialog &dialog) override;
    QString SaveFileName(const QString &title, const QString &suggestedName,
                         const QString &filter) override;
    QString OpenFileName(const QString &title, const QString &folder,
                         const QString &filter) override;

private:
    QWidget *ParentWindow() const;

    QWidget *m_parent = nullptr;
};

// Qt breaks lines only at LF; the program's texts break them with a lone CR.
QString DisplayText(const QString &text);

// The least width of a message box that shows its whole title in the window manager's frame.
int MessageBoxTitleWidth(const QString &title);
