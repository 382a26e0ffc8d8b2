#include "Program.h"

Program::Program(Prompts &prompts)
    : m_mainForm(prompts) {}

void Program::Start() {
    m_mainForm.FillMainFormText();
    m_mainForm.DdeWriting = 0;
    m_ddeState.DdeActive = 0;

    m_mainForm.ShowCentred();
}
