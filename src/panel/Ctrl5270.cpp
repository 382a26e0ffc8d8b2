/*
 * Builds and runs the control panel dialog. Controls are laid out in twips and coloured, and their
 * handlers turn clicks into two-character commands. Load fills the texts, draws the face from the
 * state codes, locks the keys and takes a first reading. Each successful command re-reads the
 * state, redraws through MajFaceAvant and takes a new reading. A redraw goes through a PanelFace
 * snapshot: ShownFace reads the controls, RedrawnFace merges in the state codes, and ShowFace
 * writes the result back while Updating is -1, so the toggled handlers send nothing.
 */
#include "panel/Ctrl5270.h"

#include "common/AccessibleNames.h"
#include "common/FormLayout.h"
#include "common/ProgramFont.h"
#include "common/ReadableColours.h"
#include "link/InstrumentState.h"
#include "link/Protocol.h"
#include "link/Reading.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// This name is joined with the panel's fixed text to make the window title. Save writes that title
// into the setup file, and Restore checks for it.
const QString productName = QStringLiteral("Ampelio");
// The range label keeps the highest manual range of the function last drawn under this name.
const char *const TagProperty = "tag";

QFont ProgramFontOfSize(qreal pointSize) {
    // The font is a copy, so changing its size leaves the program font itself unchanged.
    QFont font = ProgramFont();
    font.setPointSizeF(pointSize);
    return font;
}

// Text colour of an enabled control; a disabled one keeps the style's greyed text.
void SetEnabledTextColour(QWidget *control, const QColor &colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    // The Active and Inactive groups are both set, so the colour holds whether or not the dialog
    // has focus. The Disabled group is left to the style.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    control->setPalette(palette);
}

} // namespace

// CustomizeWindowHint drops the default decorations, so the dialog gets only a title bar, a system
// menu and a close button, and no minimise or maximise buttons.
Ctrl5270::Ctrl5270(Protocol &link, InstrumentState &state, InstrumentSetupFile &setup,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_link(link)
    , m_state(state)
    , m_setup(setup) {
    setObjectName(QStringLiteral("Ctrl5270"));
    // Only the width and height are used; the 0,0 origin plays no part in the dialog's size.
    setFixedSize(FromTwips(0, 0, 7320, 4065).size());
    // This order is required: the colour and connection steps use the member pointers that
    // CreateControls fills.
    CreateControls();
    SetColoursAndFonts();
    ConnectEvents();
    // "<" and ">" mean nothing read aloud, and the beep box has no caption of its own.
    NameControls(*this, {{"AvanceM", nullptr, "Range down"},
                         {"AvanceP", nullptr, "Range up"},
                         {"BeepMode", nullptr, "Beep"},
                         {"ZoneMesure", "LabelZoneMesure", nullptr}});
}

void Ctrl5270::CreateControls() {
    // Rectangles are left, top, width and height in twips, relative to the parent given. The value
    // label sits inside the CadreMesure frame.
    m_labelZoneMesure = Place<QLabel>(this, "LabelZoneMesure", FromTwips(720, 360, 2295, 255));
    m_cadreMesure = Place<QGroupBox>(this, "CadreMesure", FromTwips(120, 720, 3375, 735));
    m_zoneMesure = Place<QLabel>(m_cadreMesure, "ZoneMesure", FromTwips(120, 240, 3135, 375));
    m_zoneMesure->setAlignment(Qt::AlignCenter);

    m_groupeMode = Place<QGroupBox>(this, "GroupeMode", FromTwips(120, 1560, 1335, 1455));
    // Kept in mode-code order: index k is mode code k+1. ShownFace, ShowFace and the command table
    // in ConnectEvents all rely on this.
    m_modeOptions = {Place<QRadioButton>(m_groupeMode, "DCMode", FromTwips(120, 240, 615, 375)),
                     Place<QRadioButton>(m_groupeMode, "ACMode", FromTwips(120, 600, 615, 375)),
                     Place<QRadioButton>(m_groupeMode, "ACDCMode", FromTwips(120, 960, 975, 375))};

    m_groupeRange = Place<QGroupBox>(this, "GroupeRange", FromTwips(1560, 1560, 1335, 1455));
    m_autoMode = Place<QCheckBox>(m_groupeRange, "AUTOMode", FromTwips(120, 360, 855, 255));
    m_avanceM = Place<QPushButton>(m_groupeRange, "AvanceM", FromTwips(120, 840, 255, 375));
    m_avanceM->setText(QStringLiteral("<"));
    m_numRange = Place<QLabel>(m_groupeRange, "NumRange", FromTwips(600, 960, 135, 255));
    // The tag starts as an empty string, so ShownFace always has a tag to read. RedrawnFace
    // replaces it when the function has a known highest range.
    m_numRange->setProperty(TagProperty, QString());
    m_avanceP = Place<QPushButton>(m_groupeRange, "AvanceP", FromTwips(960, 840, 255, 375));
    m_avanceP->setText(QStringLiteral(">"));

    m_groupeBeep = Place<QGroupBox>(this, "GroupeBeep", FromTwips(3000, 2280, 735, 735));
    m_beepMode = Place<QCheckBox>(m_groupeBeep, "BeepMode", FromTwips(240, 240, 255, 375));

    m_groupeFunc = Place<QGroupBox>(this, "GroupeFunc", FromTwips(3840, 360, 3375, 1935));
    // In the order of the function codes.
    m_functionOptions = {
        Place<QRadioButton>(m_groupeFunc, "VoltOption", FromTwips(240, 360, 855, 495)),
        Place<QRadioButton>(m_groupeFunc, "AMPOption", FromTwips(240, 840, 855, 495)),
        Place<QRadioButton>(m_groupeFunc, "mAMPOption", FromTwips(1200, 840, 855, 495)),
        Place<QRadioButton>(m_groupeFunc, "OHMOption", FromTwips(240, 1440, 855, 375)),
        Place<QRadioButton>(m_groupeFunc, "DIODEOption", FromTwips(2160, 360, 975, 495)),
        Place<QRadioButton>(m_groupeFunc, "DBOption", FromTwips(1200, 360, 735, 495)),
        Place<QRadioButton>(m_groupeFunc, "TCOption", FromTwips(2160, 1440, 855, 375)),
        Place<QRadioButton>(m_groupeFunc, "TFOption", FromTwips(1200, 1440, 855, 375))};

    m_groupeDisplay = Place<QGroupBox>(this, "GroupeDisplay", FromTwips(3840, 2400, 3375, 615));
    m_holdMode = Place<QCheckBox>(m_groupeDisplay, "HOLDMode", FromTwips(120, 240, 855, 255));
    m_refMode = Place<QCheckBox>(m_groupeDisplay, "REFMode", FromTwips(1080, 240, 1215, 255));
    m_lockMode = Place<QCheckBox>(m_groupeDisplay, "LockMode", FromTwips(2280, 240, 975, 255));

    m_boutonAcq = Place<QPushButton>(this, "BoutonAcq", FromTwips(240, 3240, 1695, 615));
    m_boutonSauve = Place<QPushButton>(this, "BoutonSauve", FromTwips(2160, 3240, 1095, 615));
    m_boutonRestore = Place<QPushButton>(this, "BoutonRestore", FromTwips(3480, 3240, 1215, 615));
    m_boutonDetect = Place<QPushButton>(this, "BoutonDetect", FromTwips(4920, 3240, 1095, 615));
    m_boutonFin = Place<QPushButton>(this, "BoutonFIN", FromTwips(6240, 3240, 975, 615));

    // Focus on "Measure" first; Tab then follows the panel from the top left.
    m_boutonAcq->setFocus(Qt::OtherFocusReason);
    // The function options follow their on-screen rows rather than code order: VOLT, dB, DIODE,
    // then AMP and mAMP, then OHM, TF and TC.
    const QList<QWidget *> order = {m_boutonAcq,
                                    m_boutonSauve,
                                    m_boutonRestore,
                                    m_boutonDetect,
                                    m_boutonFin,
                                    m_modeOptions.at(0),
                                    m_modeOptions.at(1),
                                    m_modeOptions.at(2),
                                    m_autoMode,
                                    m_avanceM,
                                    m_avanceP,
                                    m_beepMode,
                                    m_functionOptions[0],
                                    m_functionOptions[5],
                                    m_functionOptions[4],
                                    m_functionOptions[1],
                                    m_functionOptions[2],
                                    m_functionOptions[3],
                                    m_functionOptions[7],
                                    m_functionOptions[6],
                                    m_holdMode,
                                    m_refMode,
                                    m_lockMode};
    // Each step chains one widget to the next, so the whole list becomes one Tab sequence that
    // starts at Measure.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void Ctrl5270::SetColoursAndFonts() {
    setFont(ProgramFont());
    // Colours set on the dialog pass down to any child that does not set its own.
    SetColours(this, QPalette::Window, QColor(224, 224, 224));
    // The option buttons and check boxes are drawn on the panel's own light face: their
    // indicators keep a light theme's white too. Left to a dark theme, they were black holes in
    // the light face, and the selected option's mark (the theme's light text, dimmed by the
    // style) a small grey dot in one of them.
    SetColours(this, QPalette::Base, QColor(Qt::white));
    // Without this, the dialog would not paint its own Window colour behind the controls.
    setAutoFillBackground(true);
    // The theme's text colour, unless a dark theme's would vanish on the light grey.
    KeepTextReadable(*this);

    m_labelZoneMesure->setFont(ProgramFontOfSize(9.75));
    SetColours(m_labelZoneMesure, QPalette::WindowText, QColor(64, 0, 64));
    m_zoneMesure->setFont(ProgramFontOfSize(18));
    SetColours(m_zoneMesure, QPalette::WindowText, QColor(192, 0, 0));

    // Blue captions on the frames; their controls keep the system's text colour.
    const QColor systemText = palette().color(QPalette::WindowText);
    // GroupeDisplay is not in this list, so its caption is not blue and its check boxes keep the
    // inherited text.
    for (QGroupBox *frame : {m_groupeMode, m_groupeRange, m_groupeBeep, m_groupeFunc}) {
        SetEnabledTextColour(frame, QColor(0, 0, 192));
        // Each direct child gets an explicit colour; otherwise the frame's blue would reach it
        // through palette inheritance.
        for (QWidget *control : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            SetEnabledTextColour(control, systemText);
    }
    // This overrides the system colour the loop just gave VOLT, so it must come after the loop.
    SetEnabledTextColour(m_functionOptions.at(0), Qt::black);
    SetColours(m_boutonAcq, QPalette::Button, QColor(192, 192, 192));
    KeepTextReadable(*this);
}

void Ctrl5270::ConnectEvents() {
    // Entry k is the command for function code k+1, so this table and m_functionOptions must keep
    // the same order and length.
    static const char *const functionCommands[] = {"VO", "AM", "MA", "OH", "DI", "DB", "TC", "TF"};
    for (int k = 0; k < m_functionOptions.size(); ++k)
        ConnectOption(m_functionOptions.at(k), QLatin1String(functionCommands[k]));
    // AD is sent for AC+DC; entry k matches mode code k+1.
    static const char *const modeCommands[] = {"DC", "AC", "AD"};
    for (int k = 0; k < m_modeOptions.size(); ++k)
        ConnectOption(m_modeOptions.at(k), QLatin1String(modeCommands[k]));
    ConnectCheck(m_beepMode, QStringLiteral("BY"), QStringLiteral("BN"));
    // HOLD and OFFSET both send O0 when they are cleared.
    ConnectCheck(m_holdMode, QStringLiteral("HD"), QStringLiteral("O0"));
    ConnectCheck(m_refMode, QStringLiteral("O1"), QStringLiteral("O0"));
    ConnectCheck(m_autoMode, QStringLiteral("AY"), QStringLiteral("AN"));
    // Checking sends L0, the same command Load sends when it locks the keys at opening.
    ConnectCheck(m_lockMode, QStringLiteral("L0"), QStringLiteral("L1"));

    // The range buttons have no Updating test: only the user clicks them.
    connect(m_avanceM, &QPushButton::clicked, this, [this] {
        // ShownFace supplies the caption now shown. With "3" the command R- goes out; with "1" the
        // click does nothing.
        if (RangeDownAllowed(ShownFace()))
            SendCommand(QStringLiteral("R-"));
    });
    connect(m_avanceP, &QPushButton::clicked, this, [this] {
        // The caption is compared with the tag's highest range. With VOLT's tag "5", a caption of
        // "4" allows R+, but a caption of "5" does not.
        if (RangeUpAllowed(ShownFace()))
            SendCommand(QStringLiteral("R+"));
    });
    connect(m_boutonAcq, &QPushButton::clicked, this, &Ctrl5270::TakeReading);
    // The window title goes into the file, so a restore can check that the file was saved from
    // this panel.
    connect(m_boutonSauve, &QPushButton::clicked, this,
            [this] { m_setup.SaveInstrumentSetup(windowTitle()); });
    connect(m_boutonRestore, &QPushButton::clicked, this,
            [this] { m_setup.RestoreInstrumentSetup(windowTitle(), *this); });
    connect(m_boutonDetect, &QPushButton::clicked, this, &Ctrl5270::DetectClick);
    // Closing ends the modal showing; the opener then closes the port.
    connect(m_boutonFin, &QPushButton::clicked, this, &QDialog::close);
}

void Ctrl5270::ConnectOption(QRadioButton *option, const QString &command) {
    // toggled, not clicked: the program's own selections reach the handler too, and Updating
    // keeps them from sending.
    connect(option, &QRadioButton::toggled, this, [this, command](bool checked) {
        // An exclusive group also sends toggled(false) to the option being unchecked, so only the
        // newly checked one sends its command.
        if (checked && Updating == 0)
            SendCommand(command);
    });
}

void Ctrl5270::ConnectCheck(QCheckBox *box, const QString &checkedCommand,
                            const QString &uncheckedCommand) {
    connect(box, &QCheckBox::toggled, this, [this, checkedCommand, uncheckedCommand](bool on) {
        // Unlike the options, both states send, because clearing a box is itself a change for the
        // instrument.
        if (Updating == 0)
            SendCommand(on ? checkedCommand : uncheckedCommand);
    });
}

void Ctrl5270::FillFormText() {
    // Load calls this first, so the title already exists before any save or restore reads it.
    setWindowTitle(productName + QStringLiteral(" - KV5270 mutimeter control panel"));
    m_labelZoneMesure->setText(QStringLiteral("Measurement value :"));
    m_groupeMode->setTitle(QStringLiteral("MODE"));
    m_groupeRange->setTitle(QStringLiteral("RANGE"));
    m_groupeBeep->setTitle(QStringLiteral("Beep"));
    m_groupeFunc->setTitle(QStringLiteral("FUNCTION"));
    static const char *const modeCaptions[] = {"DC", "AC", "AC+DC"};
    for (int k = 0; k < m_modeOptions.size(); ++k)
        SetCaption(m_modeOptions.at(k), QLatin1String(modeCaptions[k]));
    static const char *const functionCaptions[] = {"VOLT",  "AMP", "mAMP", "OHM",
                                                   "DIODE", "dB",  "TC",   "TF"};
    for (int k = 0; k < m_functionOptions.size(); ++k)
        SetCaption(m_functionOptions.at(k), QLatin1String(functionCaptions[k]));
    SetCaption(m_autoMode, QStringLiteral("AUTO"));
    SetCaption(m_holdMode, QStringLiteral("HOLD"));
    SetCaption(m_refMode, QStringLiteral("OFFSET"));
    SetCaption(m_lockMode, QStringLiteral("Locked"));
    SetCaption(m_boutonAcq, QStringLiteral("Measure"));
    SetCaption(m_boutonSauve, QStringLiteral("Save\rSetup"));
    SetCaption(m_boutonRestore, QStringLiteral("Restore\rSetup"));
    SetCaption(m_boutonDetect, QStringLiteral("State"));
    SetCaption(m_boutonFin, QStringLiteral("Exit"));
}

void Ctrl5270::Load() {
    FillFormText();
    // MajFaceAvant leaves Updating at 0, and the lock box needs -1 of its own.
    Updating = 0;
    MajFaceAvant();
    // The lock box is checked under -1, so its handler stays quiet. L0 is then sent once,
    // directly, whether or not the box was already checked.
    Updating = -1;
    m_lockMode->setChecked(true);
    Updating = 0;
    SendCommand(QStringLiteral("L0"));
    // This also runs when L0 fails and SendCommand gives up, so the value area is still filled
    // when the query works.
    TakeReading();
}

void Ctrl5270::MajFaceAvant() {
    Updating = -1;
    // The face shown now is read first, so fields the codes leave open keep their values. With
    // ModeCode 6, for example, the modes are only disabled and the checked mode stays.
    ShowFace(RedrawnFace(ShownFace(), m_state));
    // Each caller follows this with TakeReading, which refills the value area on success; on
    // failure it stays empty.
    m_zoneMesure->clear();
    // Updating goes back to 0 only after ShowFace, so every toggled signal it raised has already
    // run and sent nothing.
    Updating = 0;
}

void Ctrl5270::SendCommand(const QString &Order) {
    QString reply;
    // Only a result of 1 goes on. The reply text is not used here.
    if (m_link.Transact(Order, reply) != 1)
        return;
    // As at opening, only -1 means the codes can be redrawn from.
    if (m_state.ReadInstrumentState() != -1)
        return;
    // MajFaceAvant holds Updating at -1 during the redraw. Without that, options following the
    // instrument's new state would send again, and each send would redraw again.
    MajFaceAvant();
    TakeReading();
}

void Ctrl5270::ValideDCACMode() {
    for (QRadioButton *option : std::as_const(m_modeOptions))
        option->setEnabled(true);
}

void Ctrl5270::DevalideDCACMode() {
    for (QRadioButton *option : std::as_const(m_modeOptions))
        option->setEnabled(false);
}

// ShowFace calls this at every redraw, so the beep box never stays disabled after one.
void Ctrl5270::ValideBeepMode() {
    m_beepMode->setEnabled(true);
}

void Ctrl5270::TakeReading() {
    QString reading;
    if (m_link.QueryMeasure(reading) != 1)
        return;
    // The value area shows the interpreted text, while ReadingTaken passes on the raw reply.
    m_zoneMesure->setText(ReadingInterpreter::DisplayReading(reading));
    emit ReadingTaken(reading);
}

void Ctrl5270::DetectClick() {
    // The State button sends no command; it only re-reads the state and redraws, as after a
    // successful command.
    if (m_state.ReadInstrumentState() != -1)
        return;
    MajFaceAvant();
    TakeReading();
}

PanelFace Ctrl5270::ShownFace() const {
    PanelFace face;
    // Option k gives code k+1. If nothing is checked, the code keeps its initial value, and
    // ShowFace skips a code of 0.
    for (int k = 0; k < m_functionOptions.size(); ++k) {
        if (m_functionOptions.at(k)->isChecked())
            face.function = qint16(k + 1);
    }
    for (int k = 0; k < m_modeOptions.size(); ++k) {
        if (m_modeOptions.at(k)->isChecked())
            face.mode = qint16(k + 1);
    }
    // The three mode options are enabled and disabled together, so the first stands for all of
    // them.
    face.modesEnabled = m_modeOptions.at(0)->isEnabled();
    face.beepChecked = m_beepMode->isChecked();
    face.autoChecked = m_autoMode->isChecked();
    face.autoEnabled = m_autoMode->isEnabled();
    // AvanceM stands for both range buttons, which ShowFace always sets alike.
    face.rangeButtonsEnabled = m_avanceM->isEnabled();
    face.rangeCaption = m_numRange->text();
    // The tag travels in the face, so RedrawnFace can keep the last highest range when the new
    // function has none of its own.
    face.rangeTag = m_numRange->property(TagProperty).toString();
    face.holdChecked = m_holdMode->isChecked();
    face.holdEnabled = m_holdMode->isEnabled();
    face.refChecked = m_refMode->isChecked();
    face.refEnabled = m_refMode->isEnabled();
    return face;
}

void Ctrl5270::ShowFace(const PanelFace &face) {
    // Code k checks option k-1. That option's handler stays quiet only if the caller has set
    // Updating to -1.
    if (face.function != 0)
        m_functionOptions.at(face.function - 1)->setChecked(true);
    if (face.mode != 0)
        m_modeOptions.at(face.mode - 1)->setChecked(true);
    if (face.modesEnabled)
        ValideDCACMode();
    else
        DevalideDCACMode();
    m_beepMode->setChecked(face.beepChecked);
    ValideBeepMode();
    m_autoMode->setChecked(face.autoChecked);
    m_autoMode->setEnabled(face.autoEnabled);
    m_avanceM->setEnabled(face.rangeButtonsEnabled);
    m_avanceP->setEnabled(face.rangeButtonsEnabled);
    // Caption and tag are written together, so the range buttons compare values from the same
    // redraw.
    m_numRange->setText(face.rangeCaption);
    m_numRange->setProperty(TagProperty, face.rangeTag);
    m_holdMode->setChecked(face.holdChecked);
    m_holdMode->setEnabled(face.holdEnabled);
    m_refMode->setChecked(face.refChecked);
    m_refMode->setEnabled(face.refEnabled);
}
