// The program's prompts as the close requests see them: every message box, input box, file
// dialog and modal window passes through here on its way to the real prompts, so that a request
// to end the program waits while one of them is open (or closes the control panel).
#pragma once

#include "app/program/CloseRequests.h"
#include "common/Prompts.h"

class WatchedPrompts : public Prompts {
public:
    WatchedPrompts(Prompts &prompts, CloseRequests &requests);

    PromptAnswer MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                            const QString &text) override;
    QString InputBox(const QString &title, const QString &prompt,
                     const QString &defaultText) override;
    int ShowModal(QDialog &dialog) override;
    QString SaveFileName(const QString &title, const QString &suggestedName,
                         const QString &filter) override;
    QString OpenFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    // The pointer asks nothing of the user.
    void ShowWaitPointer() override { m_prompts.ShowWaitPointer(); }
    void RestorePointer() override { m_prompts.RestorePointer(); }

private:
    // Tells the requests of one prompt for the time it is open.
    class Open {
    public:
        Open(CloseRequests &requests, QDialog *closable);
        ~Open();
        Open(const Open &) = delete;
        Open &operator=(const Open &) = delete;

    private:
        CloseRequests &m_requests;
    };

    Prompts &m_prompts;
    CloseRequests &m_requests;
};
