/*
 * Builds and runs the measurement file chooser: fixed controls placed in twips, a drive box filled
 * from the given drives, a DirectoryList, and a file list filtered by the pattern in the name box.
 * A drive change goes through CheckDrive and, on failure, returns to LastDriveIndex, which the
 * focus filter records. A directory change refreshes the path label and the file list. Enter in
 * the name box either sets a new pattern or acts as OK, which checks the name and writes the
 * joined path into the caller's savePath before accepting.
 */
#include "storage/FormFile.h"

#include "common/AccessibleNames.h"
#include "common/AppFilePath.h"
#include "common/FormLayout.h"
#include "common/ProductName.h"
#include "common/ProgramFont.h"
#include "common/ReadableColours.h"
#include "storage/DirectoryList.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QFont LabelFont() {
    QFont font = ProgramRegularFont();
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

FormFile::FormFile(Prompts &prompts, QString &savePath, const QString &folder,
                   const QList<Drive> &drives, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_prompts(prompts)
    , m_savePath(savePath)
    , m_drives(drives) {
    setObjectName(QStringLiteral("FormFile"));
    // The window cannot be resized; every control has a fixed place inside it.
    setFixedSize(FromTwips(0, 0, 7365, 3345).size());
    CreateControls();
    SetColoursAndFonts();
    KeepTextReadable(*this);
    // List views take no name from a label.
    NameControls(*this, {{"Drive5270", nullptr, "Drive"},
                         {"Dir5270", "LabelNomRep", "Directory"},
                         {"ListeFile5270", nullptr, "Files"},
                         {"TextNomFic", "LabelNomFic", nullptr}});
    // The drives are filled before ConnectEvents, so selecting the current folder's drive here
    // does not run Drive5270Change and does not move the directory list away from folder.
    FillDrives();
    ConnectEvents();

    setWindowTitle(ProductName() + QStringLiteral(" - Storing the measures"));
    FillFormFileText();
    // Changed is already connected here, so this call fills the path label and lists the folder
    // with the default pattern "*" before "*.MSU" is set below.
    m_dir5270->SetPath(folder);
    m_textNomFic->setText(QStringLiteral("*.MSU"));
    m_pattern = m_textNomFic->text();
    // The list is filled again with "*.MSU". When folder could not be listed, the path stays empty
    // and so does the list.
    RefreshFileList();
    // The caller's SavePath is cleared last, so Cancel, the close button or Escape leave "" for
    // it.
    m_savePath.clear();
    m_drive5270->setFocus(Qt::OtherFocusReason);
}

void FormFile::CreateControls() {
    m_drive5270 = Place<QComboBox>(this, "Drive5270", FromTwips(5400, 120, 1935, 315));
    m_dir5270 = Place<DirectoryList>(this, "Dir5270", FromTwips(120, 480, 2295, 2340));
    m_listeFile5270 = Place<QListWidget>(this, "ListeFile5270", FromTwips(2640, 840, 2655, 1980));
    m_labelNomFic = Place<QLabel>(this, "LabelNomFic", FromTwips(2640, 120, 1335, 255));
    m_textNomFic = Place<QLineEdit>(this, "TextNomFic", FromTwips(2640, 480, 2655, 285));
    m_boutonOKFile = Place<QPushButton>(this, "BoutonOKFile", FromTwips(6000, 1920, 1215, 375));
    m_boutonNoFile = Place<QPushButton>(this, "BoutonNoFile", FromTwips(6000, 2400, 1215, 375));
    m_labelNomRep = Place<QLabel>(this, "LabelNomRep", FromTwips(120, 120, 975, 255));
    m_nomRep = Place<QLabel>(this, "NomRep", FromTwips(120, 3000, 285, 195));

    // Enter in the name box belongs to the box: neither button is the window's default.
    for (QPushButton *button : {m_boutonOKFile, m_boutonNoFile}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Tab moves through drive, directory, files, name, OK and Cancel in that order.
    setTabOrder(m_drive5270, m_dir5270);
    setTabOrder(m_dir5270, m_listeFile5270);
    setTabOrder(m_listeFile5270, m_textNomFic);
    setTabOrder(m_textNomFic, m_boutonOKFile);
    setTabOrder(m_boutonOKFile, m_boutonNoFile);
}

void FormFile::SetColoursAndFonts() {
    SetColours(this, QPalette::Window, QColor(224, 224, 224));
    setAutoFillBackground(true);
    setFont(ProgramFont());
    for (QWidget *regular : {static_cast<QWidget *>(m_drive5270), static_cast<QWidget *>(m_dir5270),
                             static_cast<QWidget *>(m_listeFile5270)})
        regular->setFont(ProgramRegularFont());
    SetColours(m_dir5270, QPalette::Base, Qt::white);
    SetColours(m_dir5270, QPalette::Text, QColor(0, 0, 128));
    SetColours(m_listeFile5270, QPalette::Text, QColor(192, 0, 192));
    for (QLabel *label : {m_labelNomFic, m_labelNomRep}) {
        label->setFont(LabelFont());
        SetColours(label, QPalette::WindowText, Qt::black);
    }
    SetColours(m_nomRep, QPalette::WindowText, QColor(0, 0, 128));
}

void FormFile::FillDrives() {
    for (const Drive &drive : m_drives) {
        m_drive5270->addItem(drive.name.isEmpty() ? drive.rootPath
                                                  : drive.rootPath + QStringLiteral(" [") +
                                                        drive.name + QLatin1Char(']'));
    }
    // The drive of the process's current folder, whatever folder the chooser opens on.
    m_drive5270->setCurrentIndex(DriveIndexOf(m_drives, QDir::currentPath()));
    // This may be -1 when no listed drive holds the current folder; a failed drive change then
    // clears the selection, which Drive5270Change ignores.
    LastDriveIndex = m_drive5270->currentIndex();
}

void FormFile::ConnectEvents() {
    m_drive5270->installEventFilter(this);
    connect(m_drive5270, &QComboBox::currentIndexChanged, this, &FormFile::Drive5270Change);
    connect(m_dir5270, &DirectoryList::Changed, this, &FormFile::Dir5270Change);
    connect(m_listeFile5270, &QListWidget::itemClicked, this, &FormFile::ListeFile5270Click);
    // Moving through the list with the keys picks a name as a click does.
    connect(m_listeFile5270, &QListWidget::currentItemChanged, this,
            [this](const QListWidgetItem *item) {
                // A name is picked only while the list has focus, so current-item changes made by
                // refilling the list while focus is elsewhere leave the typed name alone.
                if (m_listeFile5270->hasFocus())
                    ListeFile5270Click(item);
            });
    connect(m_textNomFic, &QLineEdit::returnPressed, this, &FormFile::TextNomFicEnter);
    connect(m_boutonOKFile, &QPushButton::clicked, this, &FormFile::BoutonOKFileClick);
    connect(m_boutonNoFile, &QPushButton::clicked, this, &QDialog::reject);
}

bool FormFile::eventFilter(QObject *watched, QEvent *event) {
    // The fallback is the drive that was selected when the user entered the box, not each drive
    // passed while scrolling through it.
    if (watched == m_drive5270 && event->type() == QEvent::FocusIn)
        LastDriveIndex = m_drive5270->currentIndex();
    return QDialog::eventFilter(watched, event);
}

void FormFile::FillFormFileText() {
    m_boutonOKFile->setText(QStringLiteral("OK"));
    m_boutonNoFile->setText(QStringLiteral("Cancel"));
    m_labelNomRep->setText(QStringLiteral("Directory"));
    m_labelNomFic->setText(QStringLiteral("File Name"));
}

qint16 FormFile::CheckFileName() const {
    const QString name = m_textNomFic->text();
    // Only these five characters are refused; an empty name passes with 1.
    for (const QChar separator : QStringLiteral(":\\/*?")) {
        if (name.contains(separator))
            return 0;
    }
    return 1;
}

QString FormFile::DriveFolder(int index) const {
    const QString current = QDir::currentPath();
    // With the current folder "/home/u/work" and drives "/" and "/home", index 1 gives
    // "/home/u/work" and index 0 gives "/".
    return DriveIndexOf(m_drives, current) == index ? current : m_drives.at(index).rootPath;
}

void FormFile::RefreshFileList() {
    m_listeFile5270->clear();
    // The path is empty only while the directory list has never accepted a folder.
    if (m_dir5270->Path().isEmpty())
        return;
    // Patterns joined by ";", matched without regard to letter case.
    const QStringList patterns = m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_listeFile5270->addItems(
        QDir(m_dir5270->Path()).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void FormFile::Critical(const QString &text) {
    m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, windowTitle(), text);
}

void FormFile::Drive5270Change(int index) {
    // A -1 comes from a selection cleared by the fallback below and asks nothing.
    if (index < 0)
        return;
    const DriveAccess access = CheckDrive(m_drives.at(index));
    // Both a Ready drive and a listable folder are needed; a Ready drive whose folder SetPath
    // refuses gets the "drive" message. If the previous drive fails as well, the second fallback
    // sets the index it already has, so no further change signal follows.
    if (access == DriveAccess::Ready && m_dir5270->SetPath(DriveFolder(index)))
        return;
    Critical(access == DriveAccess::NotReady
                 ? QStringLiteral("Can't access to the device (unit not ready)")
                 : QStringLiteral("Can't access to the drive"));
    // Runs this handler once more, for the previous drive.
    m_drive5270->setCurrentIndex(LastDriveIndex);
}

void FormFile::Dir5270Change() {
    m_nomRep->setText(m_dir5270->Path());
    // The label is resized to its text, so it shows the whole path rather than its placed width.
    m_nomRep->adjustSize();
    RefreshFileList();
}

void FormFile::ListeFile5270Click(const QListWidgetItem *item) {
    if (item)
        m_textNomFic->setText(item->text());
}

void FormFile::TextNomFicEnter() {
    const QString text = m_textNomFic->text();
    // A name with "*" or "?" becomes the new filter; for example "*.TXT" lists only those files.
    // The box keeps that text, so OK would refuse it until a plain name is typed.
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        m_pattern = text;
        RefreshFileList();
        return;
    }
    BoutonOKFileClick();
}

void FormFile::BoutonOKFileClick() {
    // A refused name leaves the chooser open and the caller's SavePath empty.
    if (CheckFileName() != 1) {
        Critical(QStringLiteral("Bad file name, separators \":,/,\\,*,?\" not allowed."));
        return;
    }
    // The caller's SavePath receives the directory joined with the typed name; accept then ends
    // the modal run.
    m_savePath = JoinPath(m_dir5270->Path(), m_textNomFic->text());
    accept();
}
