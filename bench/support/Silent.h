// A status sink and prompts that say nothing and answer every box at once: the serial layer's
// transactions alone, for a benchmark that times them.
#pragma once

#include "common/Prompts.h"
#include "common/StatusSink.h"

class Silent : public StatusSink, public Prompts {
public:
    void ShowStatus(const QString &) override {}
    void ClearStatus() override {}
    PromptAnswer MessageBox(PromptIcon, PromptButtons, const QString &, const QString &) override {
        return PromptAnswer::Ok;
    }
    QString InputBox(const QString &, const QString &, const QString &) override { return {}; }
    int ShowModal(QDialog &) override { return 0; }
    QString SaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    void ShowWaitPointer() override {}
    void RestorePointer() override {}
};
