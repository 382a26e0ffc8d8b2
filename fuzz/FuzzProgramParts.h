// Stand-ins for what the program's modules need around them while a fuzz target drives one
// parser: a status area that shows nothing and prompts that answer at once.
#pragma once

#include "common/Prompts.h"
#include "common/StatusSink.h"

class SilentStatus : public StatusSink {
public:
    void ShowStatus(const QString &) override {}
    void ClearStatus() override {}
};

// Answers every question with Yes (or OK), every input box with its default.
class AnsweringPrompts : public Prompts {
public:
    int boxes = 0;

    PromptAnswer MessageBox(PromptIcon, PromptButtons buttons, const QString &,
                            const QString &) override {
        ++boxes;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QString InputBox(const QString &, const QString &, const QString &defaultText) override {
        return defaultText;
    }
    int ShowModal(QDialog &) override { return 0; } // rejected
    QString SaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    void ShowWaitPointer() override {}
    void RestorePointer() override {}
};
