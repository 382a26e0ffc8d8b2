/*
 * Stands in for the program's dialogs in tests. Each box is built into a ShownPrompt, recorded in
 * shown by Open and offered to whileOpen. It is then answered from the front of its own script
 * list, and each answer uses that entry up. Once a list is empty, each kind falls back to its
 * default: OK or Yes, the default text, the dialog's own result, or an empty path.
 */
#include "ScriptedPrompts.h"

#include <QDialog>

void ScriptedPrompts::Open(const ShownPrompt &prompt) {
    // Recorded before whileOpen runs, so a hook already sees this box last in shown.
    shown.append(prompt);
    if (whileOpen)
        whileOpen(prompt);
}

PromptAnswer ScriptedPrompts::MessageBox(PromptIcon icon, PromptButtons buttons,
                                         const QString &title, const QString &text) {
    ShownPrompt prompt;
    prompt.kind = ShownPrompt::Kind::Message;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.title = title;
    prompt.text = text;
    Open(prompt);
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Only YesNo boxes default to Yes; every other button set gets Ok.
    return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
}

QString ScriptedPrompts::InputBox(const QString &title, const QString &prompt,
                                  const QString &defaultText) {
    ShownPrompt shownPrompt;
    shownPrompt.kind = ShownPrompt::Kind::Input;
    shownPrompt.title = title;
    shownPrompt.text = prompt;
    Open(shownPrompt);
    return inputs.isEmpty() ? defaultText : inputs.takeFirst();
}

int ScriptedPrompts::ShowModal(QDialog &dialog) {
    ShownPrompt prompt;
    prompt.kind = ShownPrompt::Kind::Modal;
    prompt.title = dialog.windowTitle();
    Open(prompt);
    // A scripted result means the dialog is never shown at all.
    if (!modalResults.isEmpty())
        return modalResults.takeFirst();
    if (whileModalShown) {
        dialog.setModal(true);
        dialog.show();
        whileModalShown(dialog);
        // Rejected if the hook left it open, so a hook that never closes it still yields a
        // rejected result.
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }
    return dialog.exec();
}

QString ScriptedPrompts::SaveFileName(const QString &title, const QString &suggestedName,
                                      const QString &) {
    ShownPrompt prompt;
    prompt.kind = ShownPrompt::Kind::SaveFile;
    prompt.title = title;
    prompt.text = suggestedName;
    Open(prompt);
    // An empty path stands for a cancelled dialog; the filter argument is ignored.
    return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
}

QString ScriptedPrompts::OpenFileName(const QString &title, const QString &folder,
                                      const QString &) {
    ShownPrompt prompt;
    prompt.kind = ShownPrompt::Kind::OpenFile;
    prompt.title = title;
    prompt.text = folder;
    Open(prompt);
    return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
}

QStringList ScriptedPrompts::Messages() const {
    QStringList messages;
    for (const ShownPrompt &prompt : shown) {
        if (prompt.kind == ShownPrompt::Kind::Message)
            messages << prompt.title + QLatin1Char('|') + prompt.text;
    }
    return messages;
}
