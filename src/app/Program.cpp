#include "Program.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

Program::Program(Prompts &prompts)
    : m_mainForm(prompts) {}

void Program::Start() {
    m_mainForm.FillMainFormText();
    m_mainForm.DdeWriting = 0;
    m_ddeState.DdeActive = 0;

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_mainForm.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                   m_mainForm.size(), screen->availableGeometry()));
    m_mainForm.show();
    m_mainForm.activateWindow();
    m_mainForm.findChild<QWidget *>(QStringLiteral("ComboComx"))->setFocus(Qt::OtherFocusReason);
}
