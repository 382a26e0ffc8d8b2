// The prompts as the windows show them: Qt's message box, input box and file dialog, and the
// wait cursor.
#pragma once

#include "common/Prompts.h"

class QWidget;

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
    void ShowWaitPointer() override;
    void RestorePointer() override;

private:
    QWidget *ParentWindow() const;

    QWidget *m_parent = nullptr;
};

// The least width of a message box that shows its whole title in the window manager's frame.
int MessageBoxTitleWidth(const QString &title);
