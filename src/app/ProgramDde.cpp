// The DDE item wired to its command handling and to the D-Bus service.
#include "Program.h"

// A change of the DDE item runs the command handler, and a change of its text is passed on to the
// D-Bus topic.
void Program::ConnectDde() {
    QObject::connect(&m_mainForm, &MainForm::DdeItemChanged, &m_mainForm,
                     [this] { m_ddeCommand.HandleDdeCommand(); });
    QObject::connect(&m_mainForm, &MainForm::DdeItemTextChanged, &m_ddeService.Topic(),
                     &DdeTopic::ItemTextChanged);
    // A minimized window is restored first; raise and activateWindow then bring it to the front.
    QObject::connect(&m_ddeService.Application(), &DdeApplication::ActivateRequested, &m_mainForm,
                     [this] {
                         if (m_mainForm.isMinimized())
                             m_mainForm.showNormal();
                         m_mainForm.raise();
                         m_mainForm.activateWindow();
                     });
}
