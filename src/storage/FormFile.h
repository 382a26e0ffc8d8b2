// The file chooser FormFile: a modal window in which the user picks the folder and types or
// clicks the name of the measurement file. It writes nothing itself; its one result is SavePath,
// the chosen file's full path, or "" when the user did not confirm a valid name.
#pragma once

#include "common/Prompts.h"
#include "storage/Drives.h"

#include <QDialog>

class DirectoryList;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class FormFile : public QDialog {
    Q_OBJECT
public:
    // Loads the chooser on folder (the folder of the program's files) with the pattern "*.MSU".
    // savePath is the program-wide SavePath: "" from now on, the full path after OK with a
    // valid name.
    FormFile(Prompts &prompts, QString &savePath, const QString &folder,
             const QList<Drive> &drives = MountedDrives(), QWidget *parent = nullptr);

    // The drive list index to fall back to after a failed drive change.
    int LastDriveIndex = 0;

    // Captions of the buttons and labels.
    void FillFormFileText();
    // 1 when the name in TextNomFic holds none of ":", "\", "/", "*" and "?", else 0.
    qint16 CheckFileName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void SetColoursAndFonts();
    void ConnectEvents();
    void FillDrives();
    // The folder a drive opens on: the current folder when it lies on that drive, else its root.
    QString DriveFolder(int index) const;
    void RefreshFileList();
    void Critical(const QString &text);

    void Drive5270Change(int index);
    void Dir5270Change();
    void ListeFile5270Click(const QListWidgetItem *item);
    void TextNomFicEnter();
    void BoutonOKFileClick();

    Prompts &m_prompts;
    QString &m_savePath;
    const QList<Drive> m_drives;
    QString m_pattern = QStringLiteral("*");

    QComboBox *m_drive5270 = nullptr;
    DirectoryList *m_dir5270 = nullptr;
    QListWidget *m_listeFile5270 = nullptr;
    QLabel *m_labelNomFic = nullptr;
    QLineEdit *m_textNomFic = nullptr;
    QPushButton *m_boutonOKFile = nullptr;
    QPushButton *m_boutonNoFile = nullptr;
    QLabel *m_labelNomRep = nullptr;
    QLabel *m_nomRep = nullptr;
};
