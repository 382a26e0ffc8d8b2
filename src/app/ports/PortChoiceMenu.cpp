/*
 * Works as an event filter on the port combo box. A context-menu request over the box or its
 * editable text opens a menu with one Assign entry per ComN plus whatever addEntries adds. Every
 * tooltip event first rewrites the tooltips from DescribePort. An Assign entry runs
 * PortAssignmentDialog on a fresh scan, stores the choice in PortAssignments and refreshes the
 * tooltips.
 */
#include "app/ports/PortChoiceMenu.h"

#include "app/ports/PortAssignmentDialog.h"
#include "common/MenuPopup.h"
#include "common/ProgramFont.h"
#include "common/Prompts.h"
#include "link/PortAssignments.h"
#include "link/PortNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

PortChoiceMenu::PortChoiceMenu(QComboBox &ports, PortAssignments &assignments,
                               const SerialPortScanner &scanner, Prompts &prompts)
    : m_ports(ports)
    , m_assignments(assignments)
    , m_scanner(scanner)
    , m_prompts(prompts) {
    m_ports.installEventFilter(this);
    // Only an editable box has a line edit, and it receives its own context-menu events, so it is
    // filtered too.
    if (m_ports.lineEdit())
        m_ports.lineEdit()->installEventFilter(this);
    // The drop-down list's viewport is filtered for its tooltip events; context menus there are
    // passed on untouched.
    m_ports.view()->viewport()->installEventFilter(this);
    connect(&m_ports, &QComboBox::currentTextChanged, this, &PortChoiceMenu::RefreshTooltips);
}

bool PortChoiceMenu::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (watched == &m_ports || watched == m_ports.lineEdit()) {
            const auto *request = static_cast<QContextMenuEvent *>(event);
            // The last argument tells PopupMenu whether the request came from the keyboard;
            // returning true keeps the widget's own menu from opening as well.
            PopupMenu(*CreateMenu(watched), request->globalPos(),
                      request->reason() == QContextMenuEvent::Keyboard);
            return true;
        }
        break;
    case QEvent::ToolTip:
        // Worked out now, not when the entries were filled: the device may have come or gone.
        RefreshTooltips();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QMenu *PortChoiceMenu::CreateMenu(QObject *over) {
    // Over the text the usual editing entries stay, with the assignments below them.
    QMenu *menu = over == m_ports.lineEdit() ? m_ports.lineEdit()->createStandardContextMenu()
                                             : new QMenu(&m_ports);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Regular weight, so that the entry shown, the default, stands out in bold.
    menu->setFont(ProgramRegularFont());
    // A new QMenu is empty, so it gets no separator above the assignments.
    if (!menu->isEmpty())
        menu->addSeparator();
    // The entry for the ComN that the current text resolves to becomes the menu's default; a
    // number outside 1..PortCount matches no entry.
    const int shown = ResolvePort(m_ports.currentText(), nullptr).comNumber;
    for (int number = 1; number <= PortAssignments::PortCount; ++number) {
        QAction *assign = menu->addAction(QStringLiteral("Assign a device to Com%1…").arg(number));
        // number is captured by value, so each entry opens the dialog for its own ComN.
        connect(assign, &QAction::triggered, this, [this, number] { AssignDevice(number); });
        if (number == shown)
            menu->setDefaultAction(assign);
    }
    if (addEntries)
        addEntries(*menu);
    return menu;
}

void PortChoiceMenu::AssignDevice(int comNumber) {
    PortAssignmentDialog dialog(comNumber, m_assignments.AssignedPath(comNumber), m_scanner.Scan(),
                                m_ports.window());
    if (m_prompts.ShowModal(dialog) != QDialog::Accepted)
        return;
    // On a false Assign, the warning tells the user that the choice lasts only this run, followed
    // by the store's own error text.
    if (!m_assignments.Assign(comNumber, dialog.ChosenPath())) {
        m_prompts.MessageBox(PromptIcon::Warning, PromptButtons::Ok,
                             QStringLiteral("Port assignment"),
                             QStringLiteral("The assignment holds until the program ends but "
                                            "cannot be kept: ") +
                                 m_assignments.ErrorString());
    }
    // Refreshed even after a failure, since the entry may now lead to another device.
    RefreshTooltips();
}

void PortChoiceMenu::RefreshTooltips() {
    // Each entry's tooltip names its device. The box's own tooltip adds the right-click hint below
    // that, or shows the hint alone when the text is empty.
    for (int index = 0; index < m_ports.count(); ++index)
        m_ports.setItemData(index, DescribePort(m_ports.itemText(index), &m_assignments),
                            Qt::ToolTipRole);
    const QString text = m_ports.currentText();
    const QString hint = QStringLiteral("Right-click to assign a device to Com1 to Com4");
    m_ports.setToolTip(
        text.isEmpty() ? hint : DescribePort(text, &m_assignments) + QLatin1Char('\n') + hint);
}
