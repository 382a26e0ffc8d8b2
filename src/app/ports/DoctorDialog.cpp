/*
 * Builds the doctor's window from one diagnosis, top to bottom: the status line, the explanation
 * wrapped and selectable, a read-only command row with a copy button when the diagnosis has a
 * command, and a Close button. Nothing in it changes after construction, and closing rejects the
 * dialog.
 */
#include "app/ports/DoctorDialog.h"

#include "app/window/WindowKeys.h"
#include "common/ProgramFont.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DoctorDialog::DoctorDialog(const Diagnosis &diagnosis, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DoctorDialog"));
    setWindowTitle(QStringLiteral("Why did %1 not open?").arg(diagnosis.portName));
    // The window takes the regular weight, and the finding alone gets ProgramFont instead, so it
    // stands apart from the rest.
    setFont(ProgramRegularFont());
    auto *layout = new QVBoxLayout(this);

    auto *finding = new QLabel(diagnosis.statusLine, this);
    finding->setObjectName(QStringLiteral("Finding"));
    finding->setFont(ProgramFont());
    layout->addWidget(finding);

    QString text = diagnosis.explanation;
    // Only the first letter is raised, so "the port is busy" reads "The port is busy"; the check
    // keeps at(0) off an empty string.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    auto *explanation = new QLabel(text, this);
    explanation->setObjectName(QStringLiteral("Explanation"));
    explanation->setWordWrap(true);
    explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A floor on the width, so that word wrap does not fold the label into a narrow column.
    explanation->setMinimumWidth(440);
    layout->addWidget(explanation);

    if (!diagnosis.command.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("Co&mmand:"), this);
        auto *command = new QLineEdit(diagnosis.command, this);
        command->setObjectName(QStringLiteral("Command"));
        command->setReadOnly(true);
        // A fixed-width font makes the command read as it would in a terminal.
        command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        caption->setBuddy(command);
        auto *copy = new QPushButton(QStringLiteral("&Copy command"), this);
        copy->setObjectName(QStringLiteral("CopyCommand"));
        connect(copy, &QPushButton::clicked, this,
                [command] { QApplication::clipboard()->setText(command->text()); });
        auto *row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(command, 1);
        row->addWidget(copy);
        layout->addLayout(row);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the dialog always ends as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With focus on Close, Enter or Space dismisses the window at once.
    buttons->button(QDialogButtonBox::Close)->setFocus();
    CloseWithKeys(*this);
}
