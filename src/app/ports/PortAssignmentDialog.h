// The small dialog that assigns a device to one of the port entries Com1..Com4: the serial
// devices present (stable adapter names first), the entry's default, or a path of one's own.
#pragma once

#include "link/SerialPortScanner.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

class PortAssignmentDialog : public QDialog {
    Q_OBJECT
public:
    // current is the path assigned now, empty for the default; devices as scanned just now.
    PortAssignmentDialog(int comNumber, const QString &current, const QList<SerialDevice> &devices,
                         QWidget *parent = nullptr);

    // The path to keep for the entry; empty gives it its default back.
    QString ChosenPath() const;

private:
    void SelectPath(const QString &path);

    QListWidget *m_devices = nullptr;
    QLineEdit *m_path = nullptr;
};
