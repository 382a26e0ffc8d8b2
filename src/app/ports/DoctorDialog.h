// Why a port did not open, in a small window: what the connection doctor found, in full, and
// the command that makes the fix, with a button that copies it for a terminal.
#pragma once

#include "link/ConnectionDoctor.h"

#include <QDialog>

class DoctorDialog : public QDialog {
    Q_OBJECT
public:
    explicit DoctorDialog(const Diagnosis &diagnosis, QWidget *parent = nullptr);
};
