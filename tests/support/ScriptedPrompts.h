// Prompts for tests: records every box the program shows and answers it from a script.
#pragma once

#include "common/Prompts.h"

#include <QList>
#include <QString>

#include <functional>

struct ShownPrompt {
    enum class Kind { Message, Input, Modal, SaveFile, OpenFile } kind = Kind::Message;
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
    QString title;
    QString text;
};

class ScriptedPrompts : public Prompts {
public:
    // Answers given in order to the next message boxes; once used up, each box gets its
    // default answer (OK, or Yes).
    QList<PromptAnswer> answers;
    // Answers of the next input boxes; once used up, the default text.
    QList<QString> inputs;
    // Runs while a box is "open", before it is answered: a test can let events run there,
    // as they do under a real modal box.
    std::function<void(const ShownPrompt &)> whileOpen;
    // Result codes of the next modal windows; once used up, whatever the window's exec gives.
    QList<int> modalResults;
    // Paths chosen in the next save-file dialogs; once used up, each is cancelled.
    QList<QString> savePaths;
    // Paths chosen in the next open-file dialogs (the folder offered is the prompt's text);
    // once used up, each is cancelled.
    QList<QString> openPaths;
    // When set, a modal window is shown without blocking and this drives it; the window is
    // rejected afterwards if it is still open, and its result is returned.
    std::function<void(QDialog &)> whileModalShown;

    QList<ShownPrompt> shown;
    // True while the hourglass is shown.
    bool waitPointer = false;

    PromptAnswer MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                            const QString &text) override;
    QString InputBox(const QString &title, const QString &prompt,
                     const QString &defaultText) override;
    int ShowModal(QDialog &dialog) override;
    QString SaveFileName(const QString &title, const QString &suggestedName,
                         const QString &filter) override;
    QString OpenFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    void ShowWaitPointer() override { waitPointer = true; }
    void RestorePointer() override { waitPointer = false; }

    // The titles and texts of the message boxes shown, "title|text" each.
    QStringList Messages() const;

private:
    // Records a box as shown and lets whileOpen run while it is "open".
    void Open(const ShownPrompt &prompt);
};
