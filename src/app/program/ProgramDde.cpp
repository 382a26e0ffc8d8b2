// The DDE item wired to its command handling and to the D-Bus service; the readings wired to the
// typed interface's signal.
#include "app/program/Program.h"

void Program::ConnectDde() {
    QObject::connect(&m_mainForm, &MainForm::DdeItemChanged, &m_mainForm,
                     [this] { m_ddeCommand.HandleDdeCommand(); });
    QObject::connect(&m_mainForm, &MainForm::DdeItemTextChanged, &m_ddeService.Topic(),
                     &DdeTopic::ItemTextChanged);
    QObject::connect(&m_ddeService.Application(), &DdeApplication::ActivateRequested, &m_mainForm,
                     [this] {
                         if (m_mainForm.isMinimized())
                             m_mainForm.showNormal();
                         m_mainForm.raise();
                         m_mainForm.activateWindow();
                     });
    QObject::connect(&m_listReadings, &ListReadings::ReadingAdded, &m_instrumentService,
                     &InstrumentService::ListReadingAdded);
    m_controlPanel.SetReadingListener(
        [this](const QString &reading) { m_instrumentService.PanelReadingTaken(reading); });
}
