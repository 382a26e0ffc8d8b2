// What the program's modules see of the main window, which MainForm implements: the status area,
// the DDE item, the locking of the controls, the entry boxes, the list and the series' settings.
// The form itself, its layout and its own events, is MainForm.cpp.
#include "app/window/MainForm.h"

#include "app/window/PictureBox.h"
#include "app/window/TypingLimit.h"
#include "common/FormLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

QPoint MainForm::StatusLinePosition(int k) const {
    return StatusArea::LinePosition(k, fontMetrics());
}

void MainForm::ShowStatus(const QString &text) {
    m_status->Append(text);
}

void MainForm::ShowFailure(const QString &text) {
    m_status->Append(text);
    emit FailureShown(text);
}

void MainForm::ClearStatus() {
    m_status->Clear();
}

void MainForm::RepaintNow() {
    repaint();
}

void MainForm::SetDdeReply(const QString &text) {
    DdeWriting = 1;
    m_zoneDde->setText(text);
    DdeWriting = 0;
}

QString MainForm::DdeItemText() const {
    return m_zoneDde->text();
}

void MainForm::PokeDdeItem(const QString &text) {
    // A poke always changes the item, even to the text it holds; setText would stay silent.
    if (text == m_zoneDde->text())
        ZoneDdeChange(text);
    else
        m_zoneDde->setText(text);
}

void MainForm::LockMainControls() {
    m_controlLock->Lock();
}

void MainForm::UnlockMainControls() {
    m_controlLock->Unlock();
}

void MainForm::Beep() {
    QApplication::beep();
}

QLineEdit *MainForm::Entry(EntryBox box) const {
    switch (box) {
    case EntryBox::Max:
        return m_zValMax;
    case EntryBox::Min:
        return m_zValMin;
    case EntryBox::Count:
        return m_zCompteMesures;
    case EntryBox::Delay:
        return m_zTemps2Mesures;
    }
    return m_zValMax;
}

QString MainForm::EntryText(EntryBox box) const {
    return Entry(box)->text();
}

void MainForm::SetEntryText(EntryBox box, const QString &text) {
    TypingLimit::WriteWhole(Entry(box), text);
}

void MainForm::FocusEntry(EntryBox box) {
    Entry(box)->setFocus(Qt::OtherFocusReason);
}

int MainForm::ListCount() const {
    return m_listMesures->count();
}

void MainForm::AppendListLine(const QString &line) {
    m_listMesures->addItem(line);
}

void MainForm::ClearList() {
    m_listMesures->clear();
    emit ListCleared();
}

QString MainForm::ListTitle() const {
    return m_titreMesure->text();
}

void MainForm::SetListTitle(const QString &title) {
    m_titreMesure->setText(title);
    // A list view takes no name from its label: a screen reader hears the title with its unit.
    m_listMesures->setAccessibleName(title);
}

void MainForm::SetRunCaption(const QString &caption) {
    SetCaption(m_boutonRun, caption);
}

bool MainForm::OneShotChecked() const {
    return m_oneShootOption->isChecked();
}

void MainForm::SetOneShotChecked(bool checked) {
    m_oneShootOption->setChecked(checked);
}

void MainForm::SetPictureEnabled(bool enabled) {
    const bool reopened = enabled && !m_picture5270->isEnabled();
    m_picture5270->setEnabled(enabled);
    // The panel it opened has closed, however: the keyboard is back where it opened it, not on
    // the control the focus moved to while the picture was disabled.
    if (reopened)
        m_picture5270->setFocus(Qt::OtherFocusReason);
}

bool MainForm::MaxThresholdChecked() const {
    return m_checkVMax->isChecked();
}

bool MainForm::MinThresholdChecked() const {
    return m_checkVMin->isChecked();
}

int MainForm::ActionIndex() const {
    return m_choixAction->currentIndex();
}

int MainForm::PortIndex() const {
    // A typed name selects no entry, unless it is an entry's name.
    return m_comboComx->findText(m_comboComx->currentText(), Qt::MatchExactly);
}

SeriesSettings MainForm::Settings() const {
    return {PortIndex(),
            EntryText(EntryBox::Max),
            EntryText(EntryBox::Min),
            EntryText(EntryBox::Count),
            EntryText(EntryBox::Delay),
            m_checkVMax->isChecked(),
            m_checkVMin->isChecked(),
            m_choixAction->currentIndex()};
}

void MainForm::ApplySettings(const SeriesSettings &settings) {
    // Selecting the entry already shown would still replace a name typed into the list.
    if (PortIndex() != settings.portIndex)
        m_comboComx->setCurrentIndex(settings.portIndex);
    SetEntryText(EntryBox::Delay, settings.delay);
    SetEntryText(EntryBox::Count, settings.count);
    SetEntryText(EntryBox::Max, settings.maximum);
    SetEntryText(EntryBox::Min, settings.minimum);
    m_checkVMax->setChecked(settings.maxChecked);
    m_checkVMin->setChecked(settings.minChecked);
    m_choixAction->setCurrentIndex(settings.actionIndex);
}

QStringList MainForm::ListLines() const {
    QStringList lines;
    lines.reserve(m_listMesures->count());
    for (int row = 0; row < m_listMesures->count(); ++row)
        lines << m_listMesures->item(row)->text();
    return lines;
}
