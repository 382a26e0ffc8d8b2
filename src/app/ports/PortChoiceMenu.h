// The port list's context menu (right click, or the Menu key), which assigns a device to
// Com1..Com4 through PortAssignmentDialog, and the tooltips that show the device behind each
// entry, worked out when they show so that adapters plugged in or out are seen.
#pragma once

#include <QObject>

#include <functional>

class PortAssignments;
class Prompts;
class QComboBox;
class QMenu;
class SerialPortScanner;

class PortChoiceMenu : public QObject {
    Q_OBJECT
public:
    PortChoiceMenu(QComboBox &ports, PortAssignments &assignments, const SerialPortScanner &scanner,
                   Prompts &prompts);

    // Asks for the device of ComN (1 to 4) and keeps the choice.
    void AssignDevice(int comNumber);

    // Adds the entries of others below the assignments, each time the menu opens.
    std::function<void(QMenu &)> addEntries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *CreateMenu(QObject *over);
    void RefreshTooltips();

    QComboBox &m_ports;
    PortAssignments &m_assignments;
    const SerialPortScanner &m_scanner;
    Prompts &m_prompts;
};
