/*
 * Keeps the doctor's latest diagnosis for as long as the status area shows its failure, and opens
 * it in DoctorDialog from a click on the status area or from a port-menu entry. The doctor's
 * report stores the diagnosis and sets the click hint. The status area's Cleared signal drops it,
 * after which both ways do nothing.
 */
#include "app/ports/ConnectionHelp.h"

#include "app/ports/DoctorDialog.h"
#include "app/ports/PortChoiceMenu.h"
#include "app/window/StatusArea.h"
#include "common/Prompts.h"

#include <QMenu>

ConnectionHelp::ConnectionHelp(ConnectionDoctor &doctor, StatusArea &status,
                               PortChoiceMenu &portMenu, Prompts &prompts)
    : m_status(status)
    , m_prompts(prompts) {
    doctor.reported = [this](const Diagnosis &diagnosis) {
        m_shown = diagnosis;
        m_status.SetClickHint(QStringLiteral("Click here to see why %1 did not open, and how to "
                                             "fix it")
                                  .arg(diagnosis.portName));
    };
    connect(&status, &StatusArea::Cleared, this, [this] { m_shown.reset(); });
    connect(&status, &StatusArea::Clicked, this, &ConnectionHelp::Explain);
    // This runs each time the menu is built, so the entry appears only while a diagnosis is kept,
    // and it names that diagnosis's port.
    portMenu.addEntries = [this](QMenu &menu) {
        if (!m_shown)
            return;
        menu.addSeparator();
        QAction *why =
            menu.addAction(QStringLiteral("Why did %1 not open?…").arg(m_shown->portName));
        connect(why, &QAction::triggered, this, &ConnectionHelp::Explain);
    };
}

void ConnectionHelp::Explain() {
    if (!m_shown)
        return;
    // The dialog lives on the stack for the modal run only.
    DoctorDialog dialog(*m_shown);
    m_prompts.ShowModal(dialog);
}
