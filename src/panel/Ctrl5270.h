// The control panel Ctrl5270: a modal window that mirrors the instrument's front panel from the
// five state codes, changes it by two-character commands, shows the latest reading, and saves
// or restores the instrument setup. It holds the port that its opener opened.
#pragma once

#include "panel/InstrumentSetupFile.h"
#include "panel/PanelFace.h"

#include <QDialog>
#include <QList>

class InstrumentState;
class Protocol;
class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class Ctrl5270 : public QDialog, public CommandSender {
    Q_OBJECT
public:
    Ctrl5270(Protocol &link, InstrumentState &state, InstrumentSetupFile &setup,
             QWidget *parent = nullptr);

    // -1 while the program itself sets the option buttons and check boxes; their handlers then
    // send nothing.
    qint16 Updating = 0;

    // The title and the captions of the layout.
    void FillFormText();
    // Draws the panel from the state codes.
    void MajFaceAvant();
    // Sends Order; on success re-reads the state, redraws and takes a reading. A failure leaves
    // the panel as it is.
    void SendCommand(const QString &Order) override;
    void ValideDCACMode();
    void DevalideDCACMode();
    void ValideBeepMode();

    // Loading: texts, a redraw from the state read at opening, keys locked, a reading.
    void Load();

signals:
    // A reading that the panel took, as the instrument sent it.
    void ReadingTaken(const QString &reading);

private:
    void CreateControls();
    void SetColoursAndFonts();
    void ConnectEvents();
    void ConnectOption(QRadioButton *option, const QString &command);
    void ConnectCheck(QCheckBox *box, const QString &checkedCommand,
                      const QString &uncheckedCommand);
    // The Click of BoutonAcq: a reading into ZoneMesure, which keeps its text on failure.
    void TakeReading();
    void DetectClick();
    PanelFace ShownFace() const;
    void ShowFace(const PanelFace &face);

    Protocol &m_link;
    InstrumentState &m_state;
    InstrumentSetupFile &m_setup;

    QLabel *m_labelZoneMesure = nullptr;
    QGroupBox *m_cadreMesure = nullptr;
    QLabel *m_zoneMesure = nullptr;
    QGroupBox *m_groupeMode = nullptr;
    QList<QRadioButton *> m_modeOptions; // DCMode, ACMode, ACDCMode: mode codes 1 to 3
    QGroupBox *m_groupeRange = nullptr;
    QCheckBox *m_autoMode = nullptr;
    QPushButton *m_avanceM = nullptr;
    QLabel *m_numRange = nullptr;
    QPushButton *m_avanceP = nullptr;
    QGroupBox *m_groupeBeep = nullptr;
    QCheckBox *m_beepMode = nullptr;
    QGroupBox *m_groupeFunc = nullptr;
    QList<QRadioButton *> m_functionOptions; // by function code 1 to 8
    QGroupBox *m_groupeDisplay = nullptr;
    QCheckBox *m_holdMode = nullptr;
    QCheckBox *m_refMode = nullptr;
    QCheckBox *m_lockMode = nullptr;
    QPushButton *m_boutonAcq = nullptr;
    QPushButton *m_boutonSauve = nullptr;
    QPushButton *m_boutonRestore = nullptr;
    QPushButton *m_boutonDetect = nullptr;
    QPushButton *m_boutonFin = nullptr;
};
