// The Store button of the main window, wired to the measurement file.
#include "Program.h"

void Program::ConnectStore() {
    QObject::connect(&m_mainForm, &MainForm::StoreClicked, &m_mainForm,
                     [this] { m_store.BoutonSauveClick(); });
}
