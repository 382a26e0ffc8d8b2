// The main window MAINFORM: layout and texts, the status area, the DDE item writer, the locking
// of the entry controls, About and Guide. Its other events reach the modules as signals.
#pragma once

#include "acquisition/AcquisitionView.h"
#include "app/guide/GuideOpener.h"
#include "app/window/ControlLock.h"
#include "app/window/StatusArea.h"
#include "app/window/WindowCentring.h"
#include "common/StatusSink.h"
#include "common/WindowServices.h"
#include "dde/DdeItem.h"
#include "panel/ControlPanel.h"
#include "storage/StorageView.h"

#include <QWidget>

#include <memory>

class Prompts;
class EntryBoxEvents;
class PictureBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class MainForm : public QWidget,
                 public StatusSink,
                 public WindowServices,
                 public AcquisitionView,
                 public PanelHost,
                 public StorageView,
                 public DdeItem {
    Q_OBJECT
public:
    explicit MainForm(Prompts &prompts, QWidget *parent = nullptr);
    ~MainForm() override;

    // 1 while SetDdeReply writes the DDE item, else 0.
    qint16 DdeWriting = 0;

    // Window title, label and button texts, and the entries of the two lists (none selected).
    void FillMainFormText();
    // Shows the window centred on the screen with the focus in the port choice.
    void ShowCentred();

    // The status area's lines since it was last cleared, and where line k is painted.
    QStringList StatusLines() const { return m_status->Lines(); }
    QPoint StatusLinePosition(int k) const;

    // DdeItem: the item ZoneDDE as the D-Bus service sees it.
    QString DdeItemText() const override;
    void PokeDdeItem(const QString &text) override;

    StatusArea &Status() { return *m_status; }
    GuideOpener &Guide() { return m_guide; }
    // ListMesures, for its context menu.
    QListWidget &MeasurementList() { return *m_listMesures; }
    // The port list ComboComx, for its context menu and tooltips.
    QComboBox &PortList() const { return *m_comboComx; }

    // StatusSink
    void ShowStatus(const QString &text) override;
    void ShowFailure(const QString &text) override;
    void ClearStatus() override;
    void RepaintNow() override;

    // WindowServices
    void SetDdeReply(const QString &text) override;
    void LockMainControls() override;
    void UnlockMainControls() override;
    void Beep() override;

    // AcquisitionView
    QString EntryText(EntryBox box) const override;
    void SetEntryText(EntryBox box, const QString &text) override;
    void FocusEntry(EntryBox box) override;
    int ListCount() const override;
    void AppendListLine(const QString &line) override;
    void ClearList() override;
    QString ListTitle() const override;
    void SetListTitle(const QString &title) override;
    void SetRunCaption(const QString &caption) override;
    bool OneShotChecked() const override;
    void SetOneShotChecked(bool checked) override;
    bool MaxThresholdChecked() const override;
    bool MinThresholdChecked() const override;
    int ActionIndex() const override;
    QTimer &TimerAcq() override { return *m_timerAcq; }

    // PanelHost (OneShotChecked above serves it too)
    void SetPictureEnabled(bool enabled) override;

    // StorageView
    QString WindowTitle() const override { return windowTitle(); }
    SeriesSettings Settings() const override;
    void ApplySettings(const SeriesSettings &settings) override;
    QStringList ListLines() const override;

signals:
    void RunClicked();
    void StoreClicked();
    void PictureClicked();
    // After OneShootOption changed state, by the user or by the program.
    void OneShotClicked();
    void EntryChanged(EntryBox box);
    void EntryLostFocus(EntryBox box);
    void EntryEnterPressed(EntryBox box);
    void TimerTick();
    // A text written into ZoneDDE by anyone but SetDdeReply: a command to carry out.
    void DdeItemChanged();
    // Every new text of ZoneDDE, the program's own replies included.
    void DdeItemTextChanged(const QString &text);
    // ListMesures was emptied.
    void ListCleared();
    // A status line that tells of a failure was shown.
    void FailureShown(const QString &line);
    // QueryUnload: a close request, which the handler may cancel.
    void QueryUnload(bool &cancel);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void SetColoursAndFonts();
    void SetTabOrder();
    void ConnectEvents();
    void OpenGuide();
    void ZoneDdeChange(const QString &text);
    QLineEdit *Entry(EntryBox box) const;
    int PortIndex() const;

    Prompts &m_prompts;
    StatusArea *m_status = nullptr;
    GuideOpener m_guide;

    QFrame *m_shape1 = nullptr;
    QFrame *m_shape3 = nullptr;
    QComboBox *m_comboComx = nullptr;
    QLineEdit *m_zTemps2Mesures = nullptr;
    QLineEdit *m_zCompteMesures = nullptr;
    QPushButton *m_boutonSauve = nullptr;
    QListWidget *m_listMesures = nullptr;
    QPushButton *m_boutonRun = nullptr;
    QLineEdit *m_zoneDde = nullptr;
    QCheckBox *m_oneShootOption = nullptr;
    QPushButton *m_aboutButtom = nullptr;
    PictureBox *m_picture5270 = nullptr;
    QLineEdit *m_zValMax = nullptr;
    QLineEdit *m_zValMin = nullptr;
    QCheckBox *m_checkVMax = nullptr;
    QCheckBox *m_checkVMin = nullptr;
    QComboBox *m_choixAction = nullptr;
    QPushButton *m_boutonAide = nullptr;
    QLabel *m_titreMesure = nullptr;
    QLabel *m_labelImage = nullptr;
    QLabel *m_labelComm = nullptr;
    QLabel *m_labelT2Mesures = nullptr;
    QLabel *m_labelNreMesures = nullptr;
    QLabel *m_labelVMax = nullptr;
    QLabel *m_labelAction = nullptr;
    QLabel *m_labelVMin = nullptr;
    QTimer *m_timerAcq = nullptr;

    // The entry controls that an acquisition disables, and the focus that they move.
    std::unique_ptr<ControlLock> m_controlLock;
    EntryBoxEvents *m_entryEvents = nullptr;
    WindowCentring *m_centring = nullptr;
};
