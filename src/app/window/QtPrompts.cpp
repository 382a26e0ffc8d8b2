#include "app/window/QtPrompts.h"

#include "common/FormLayout.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

int MessageBoxTitleWidth(const QString &title) {
    // The window manager draws the title in its own font, mostly bold, beside its icon and
    // buttons: room for about four of those, each some two lines high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

QWidget *QtPrompts::ParentWindow() const {
    // Before the main window shows (the parameters restored at start-up), a box centred over
    // its unplaced frame would sit in a corner of the screen; without a parent it is centred.
    return m_parent && m_parent->isVisible() ? m_parent : nullptr;
}

PromptAnswer QtPrompts::MessageBox(PromptIcon icon, PromptButtons buttons, const QString &title,
                                   const QString &text) {
    QMessageBox box(ParentWindow());
    // A box reads like the platform's: texts and buttons at regular weight, even where the
    // program's windows are bold.
    QFont font = box.font();
    font.setBold(false);
    box.setFont(font);
    box.setWindowTitle(title);
    box.setText(DisplayText(text));
    switch (icon) {
    case PromptIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // The first button is the default, as users of the instrument software expect; Escape
    // answers Cancel or No where there is one.
    switch (buttons) {
    case PromptButtons::Ok:
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
        box.setEscapeButton(box.button(QMessageBox::Ok));
        break;
    case PromptButtons::OkCancel:
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
        box.setEscapeButton(box.addButton(QMessageBox::Cancel));
        break;
    case PromptButtons::YesNo:
        box.setDefaultButton(box.addButton(QMessageBox::Yes));
        box.setEscapeButton(box.addButton(QMessageBox::No));
        break;
    }
    // Wide enough for the whole title, which the box would otherwise not take into account
    // beyond a guess of its own.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(MessageBoxTitleWidth(title), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    switch (clicked) {
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        break;
    }
    // Closing the box another way counts as its escape answer.
    if (buttons == PromptButtons::OkCancel && clicked != QMessageBox::Ok)
        return PromptAnswer::Cancel;
    if (buttons == PromptButtons::YesNo)
        return PromptAnswer::No;
    return PromptAnswer::Ok;
}

QString QtPrompts::InputBox(const QString &title, const QString &prompt,
                            const QString &defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(ParentWindow(), title, DisplayText(prompt),
                                                 QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

int QtPrompts::ShowModal(QDialog &dialog) {
    // Over the main window, without a task-bar button of its own.
    if (!dialog.parentWidget() && m_parent)
        dialog.setParent(m_parent, dialog.windowFlags());
    return dialog.exec();
}

QString QtPrompts::SaveFileName(const QString &title, const QString &suggestedName,
                                const QString &filter) {
    return QFileDialog::getSaveFileName(m_parent, title, suggestedName, filter);
}

QString QtPrompts::OpenFileName(const QString &title, const QString &folder,
                                const QString &filter) {
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

void QtPrompts::ShowWaitPointer() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtPrompts::RestorePointer() {
    QGuiApplication::restoreOverrideCursor();
}
