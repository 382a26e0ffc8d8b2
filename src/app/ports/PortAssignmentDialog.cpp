/*
 * Lists the default of one ComN entry and each scanned device beside an editable path field. Each
 * row holds in Qt::UserRole the path it stands for, empty for the default. Choosing a row writes
 * its path into the field, typing selects the row whose path matches, and ChosenPath returns the
 * field trimmed. OK, or activating a row, accepts the dialog.
 */
#include "app/ports/PortAssignmentDialog.h"

#include "common/ProgramFont.h"
#include "link/PortNames.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

PortAssignmentDialog::PortAssignmentDialog(int comNumber, const QString &current,
                                           const QList<SerialDevice> &devices, QWidget *parent)
    : QDialog(parent) {
    // For example, comNumber 2 gives "Com2", the name that ResolvePort is asked about below.
    const QString port = QStringLiteral("Com%1").arg(comNumber);
    setObjectName(QStringLiteral("PortAssignmentDialog"));
    setWindowTitle(QStringLiteral("Assign a device to ") + port);
    setFont(ProgramRegularFont());

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Serial devices present now:"), this);
    layout->addWidget(caption);

    m_devices = new QListWidget(this);
    m_devices->setObjectName(QStringLiteral("Devices"));
    const QString defaultPath = DefaultPortPath(comNumber);
    auto *defaultRow = new QListWidgetItem(QStringLiteral("default (%1)").arg(defaultPath));
    // Empty data marks the default row, so choosing it clears the field and ChosenPath gives the
    // default back.
    defaultRow->setData(Qt::UserRole, QString());
    m_devices->addItem(defaultRow);
    for (const SerialDevice &device : devices) {
        // The label shows the description with only the base name of devicePath, while the row's
        // data and tooltip hold path; a device without a description shows path alone.
        const QString name = QFileInfo(device.devicePath).fileName();
        auto *row = new QListWidgetItem(
            device.description.isEmpty() ? device.path
                                         : QStringLiteral("%1 (%2)").arg(device.description, name));
        row->setData(Qt::UserRole, device.path);
        row->setToolTip(device.path);
        m_devices->addItem(row);
    }
    caption->setBuddy(m_devices);
    // A list view takes no name from its label.
    m_devices->setAccessibleName(caption->text());
    layout->addWidget(m_devices);

    auto *pathCaption = new QLabel(QStringLiteral("&Path:"), this);
    layout->addWidget(pathCaption);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Path"));
    // The placeholder shows the default path while the field is empty, which is what an empty
    // choice means.
    m_path->setPlaceholderText(defaultPath);
    pathCaption->setBuddy(m_path);
    layout->addWidget(m_path);

    // The environment wins over any assignment: say so rather than let a choice seem ignored.
    const PortTarget opened = ResolvePort(port, nullptr);
    if (opened.source == PortTarget::Source::Environment) {
        layout->addWidget(new QLabel(QStringLiteral("AMPELIO_COM%1 is set: %2 opens %3 while "
                                                    "it is set.")
                                         .arg(comNumber)
                                         .arg(port, opened.path),
                                     this));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A null item leaves the field as it is.
    connect(m_devices, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_path->setText(item->data(Qt::UserRole).toString());
    });
    connect(m_devices, &QListWidget::itemActivated, this, &QDialog::accept);
    // textEdited comes only from the user's typing, never from setText, so the list and the field
    // do not feed each other.
    connect(m_path, &QLineEdit::textEdited, this, &PortAssignmentDialog::SelectPath);

    m_path->setText(current);
    // setText emits no textEdited, so the starting row is selected here; an empty current selects
    // the default row.
    SelectPath(current);
    m_devices->setFocus();
    // At least 420 wide, so that device paths are readable.
    resize(qMax(sizeHint().width(), 420), sizeHint().height());
}

void PortAssignmentDialog::SelectPath(const QString &path) {
    // Blocked so that selecting the matching row does not write its path back over what the user
    // is typing: "/dev/ttyS0 " matches after trimming but would lose its space.
    const QSignalBlocker blocker(m_devices);
    // Cleared first, so text that matches no row leaves nothing selected; if two rows hold the
    // same path, the last of them stays selected.
    m_devices->setCurrentItem(nullptr);
    for (int row = 0; row < m_devices->count(); ++row) {
        if (m_devices->item(row)->data(Qt::UserRole).toString() == path.trimmed())
            m_devices->setCurrentRow(row);
    }
}

QString PortAssignmentDialog::ChosenPath() const {
    return m_path->text().trimmed();
}
