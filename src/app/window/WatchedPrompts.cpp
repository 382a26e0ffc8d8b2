#include "app/window/WatchedPrompts.h"

#include "panel/Ctrl5270.h"

WatchedPrompts::Open::Open(CloseRequests &requests, QDialog *closable)
    : m_requests(requests) {
    m_requests.ModalOpened(closable);
}

WatchedPrompts::Open::~Open() {
    m_requests.ModalClosed();
}

WatchedPrompts::WatchedPrompts(Prompts &prompts, CloseRequests &requests)
    : m_prompts(prompts)
    , m_requests(requests) {}

PromptAnswer WatchedPrompts::MessageBox(PromptIcon icon, PromptButtons buttons,
                                        const QString &title, const QString &text) {
    const Open open(m_requests, nullptr);
    return m_prompts.MessageBox(icon, buttons, title, text);
}

QString WatchedPrompts::InputBox(const QString &title, const QString &prompt,
                                 const QString &defaultText) {
    const Open open(m_requests, nullptr);
    return m_prompts.InputBox(title, prompt, defaultText);
}

int WatchedPrompts::ShowModal(QDialog &dialog) {
    // The control panel is a place of work, closed as its close box closes it; every other
    // modal window (the file chooser, the port assignment) asks something of the user, who
    // answers first.
    const Open open(m_requests, qobject_cast<Ctrl5270 *>(&dialog));
    return m_prompts.ShowModal(dialog);
}

QString WatchedPrompts::SaveFileName(const QString &title, const QString &suggestedName,
                                     const QString &filter) {
    const Open open(m_requests, nullptr);
    return m_prompts.SaveFileName(title, suggestedName, filter);
}

QString WatchedPrompts::OpenFileName(const QString &title, const QString &folder,
                                     const QString &filter) {
    const Open open(m_requests, nullptr);
    return m_prompts.OpenFileName(title, folder, filter);
}
