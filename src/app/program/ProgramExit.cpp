// The main window's close request wired to the exit sequence.
#include "app/program/Program.h"

void Program::ConnectExit() {
    QObject::connect(&m_mainForm, &MainForm::QueryUnload, &m_mainForm, [this](bool &cancel) {
        const CloseRequests::ExitRunning running(m_closeRequests);
        cancel = m_exitSequence.QueryUnload();
    });
}
