// The composition root: owns the program-wide state and the main window, wires them together
// and runs the start-up sequence.
#pragma once

#include "DdeState.h"
#include "MainForm.h"

class Prompts;

class Program {
public:
    explicit Program(Prompts &prompts);

    // Fills the window's texts, clears the program-wide flags and shows the window centred
    // with the focus in the port choice.
    void Start();

    MainForm &MainWindow() { return m_mainForm; }
    DdeState &Dde() { return m_ddeState; }

private:
    DdeState m_ddeState;
    MainForm m_mainForm;
};
