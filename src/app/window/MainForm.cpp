#include "app/window/MainForm.h"

#include "acquisition/ListTitle.h"
#include "app/guide/AboutBox.h"
#include "app/window/CaptionLeftCheckBox.h"
#include "app/window/EntryBoxEvents.h"
#include "app/window/InstrumentPicture.h"
#include "app/window/MainFormAccessibility.h"
#include "app/window/PictureBox.h"
#include "app/window/TypingLimit.h"
#include "common/FormLayout.h"
#include "common/KeepInReach.h"
#include "common/ProductName.h"
#include "common/ProgramFont.h"
#include "common/Prompts.h"
#include "common/ReadableColours.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <limits>

namespace {

const QString guideFileName = QStringLiteral("Ampelio.htm");

QLabel *PlaceLabel(QWidget *parent, const char *name, const QRect &geometry,
                   Qt::Alignment alignment = Qt::AlignLeft) {
    auto *label = Place<QLabel>(parent, name, geometry);
    // Labels are opaque and break long captions at their width, hiding status lines behind them.
    label->setAutoFillBackground(true);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QLineEdit *PlaceEntry(QWidget *parent, const char *name, const QRect &geometry, int maxLength) {
    auto *entry = Place<QLineEdit>(parent, name, geometry);
    // Not QLineEdit's maximum length, which would also cut the texts the program writes.
    new TypingLimit(entry, maxLength);
    return entry;
}

QFrame *PlaceOutline(QWidget *parent, const char *name, const QRect &geometry) {
    auto *outline = Place<QFrame>(parent, name, geometry);
    outline->setFrameStyle(QFrame::Box | QFrame::Plain);
    outline->setLineWidth(1);
    // An outline only: clicks and status lines pass through its inside.
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    return outline;
}

} // namespace

MainForm::MainForm(Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_prompts(prompts)
    , m_guide(this) {
    setObjectName(QStringLiteral("MAINFORM"));
    m_centring = new WindowCentring(*this);
    setFixedSize(FromTwips(0, 0, 8970, 5370).size());
    CreateControls();
    SetColoursAndFonts();
    KeepTextReadable(*this);
    SetTabOrder();
    ConnectEvents();
    MakeMainFormAccessible(*this);
}

// The entry boxes lose the focus while the window's children are destroyed, after the control
// lock is gone: that is no user leaving them, so their events stop first.
MainForm::~MainForm() {
    delete m_entryEvents;
}

void MainForm::CreateControls() {
    // The outlines come first so that they lie below every other control, then the labels,
    // which must not cover the frames of the controls they sit above.
    m_status = new StatusArea(*this);
    m_shape1 = PlaceOutline(this, "Shape1", FromTwips(2400, 120, 6495, 5175));
    // Lines go as far as the list's frame, which would hide the rest of them.
    m_status->SetLineRoom(m_shape1->x() - 2);
    m_shape3 = PlaceOutline(this, "Shape3", FromTwips(4920, 1560, 3855, 3615));
    m_titreMesure =
        PlaceLabel(this, "TitreMesure", FromTwips(2520, 240, 2295, 255), Qt::AlignHCenter);
    m_labelImage = PlaceLabel(this, "LabelImage", FromTwips(4920, 240, 1695, 255));
    m_labelComm = PlaceLabel(this, "LabelComm", FromTwips(6960, 240, 1815, 255));
    m_labelT2Mesures =
        PlaceLabel(this, "LabelT2Mesures", FromTwips(5280, 1680, 2535, 375), Qt::AlignHCenter);
    m_labelNreMesures =
        PlaceLabel(this, "LabelNreMesures", FromTwips(5520, 2280, 1815, 255), Qt::AlignRight);
    m_labelVMax = PlaceLabel(this, "LabelVMax", FromTwips(5280, 2880, 855, 255));
    m_labelAction = PlaceLabel(this, "LabelAction", FromTwips(7200, 2880, 735, 255));
    m_labelVMin = PlaceLabel(this, "LabelVMin", FromTwips(5280, 3720, 855, 255));

    m_comboComx = Place<QComboBox>(this, "ComboComx", FromTwips(6840, 480, 1815, 315));
    m_comboComx->setEditable(true);
    // A typed port name is used as typed; it is not added to the entries.
    m_comboComx->setInsertPolicy(QComboBox::NoInsert);
    // No completion either: "Com" must not silently become "Com1".
    m_comboComx->setCompleter(nullptr);
    m_zTemps2Mesures = PlaceEntry(this, "ZTemps2Mesures", FromTwips(7800, 1680, 375, 285), 2);
    m_zTemps2Mesures->setText(QStringLiteral("1"));
    m_zCompteMesures = PlaceEntry(this, "ZCompteMesures", FromTwips(7680, 2280, 615, 285), 4);
    m_zCompteMesures->setText(QStringLiteral("100"));
    m_boutonSauve = Place<QPushButton>(this, "BoutonSauve", FromTwips(7200, 4560, 1455, 495));
    m_listMesures = Place<QListWidget>(this, "ListMesures", FromTwips(2640, 480, 2055, 4710));
    // Qt's list view lays out every line again after each one appended: with lines of one
    // height and the layout done a hundred lines at a time between events, a reading appended
    // to a list of thousands does not stall the window.
    m_listMesures->setUniformItemSizes(true);
    m_listMesures->setLayoutMode(QListView::Batched);
    m_boutonRun = Place<QPushButton>(this, "BoutonRun", FromTwips(5040, 4560, 1935, 495));
    m_zoneDde = Place<QLineEdit>(this, "ZoneDDE", FromTwips(7080, 960, 1455, 375));
    m_zoneDde->setText(QStringLiteral("READY"));
    // A client may poke any length; the command handling decides what a text means.
    m_zoneDde->setMaxLength(std::numeric_limits<int>::max());
    m_zoneDde->setVisible(false);
    m_zoneDde->setEnabled(false);
    m_oneShootOption =
        Place<CaptionLeftCheckBox>(this, "OneShootOption", FromTwips(7200, 3960, 1215, 255));
    m_oneShootOption->setChecked(true);
    // Start, Stop and the one-shot choice stay in reach of a plot opened over the window.
    KeepInReach(*m_boutonRun);
    KeepInReach(*m_oneShootOption);
    m_aboutButtom = Place<QPushButton>(this, "AboutButtom", FromTwips(840, 4800, 1335, 495));
    m_picture5270 = Place<PictureBox>(this, "Picture5270", FromTwips(4920, 480, 1740, 930));
    m_picture5270->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picture5270->setLineWidth(2);
    m_picture5270->setAlignment(Qt::AlignCenter);
    m_picture5270->setPixmap(InstrumentPicture(m_picture5270->contentsRect().size()));
    m_picture5270->setCursor(Qt::CrossCursor);
    m_zValMax = PlaceEntry(this, "ZValMax", FromTwips(5280, 3120, 855, 285), 7);
    m_zValMax->setText(QStringLiteral("0"));
    m_zValMin = PlaceEntry(this, "ZValMin", FromTwips(5280, 3960, 855, 285), 7);
    m_zValMin->setText(QStringLiteral("0"));
    m_checkVMax = Place<QCheckBox>(this, "CheckVMax", FromTwips(6360, 3120, 255, 255));
    m_checkVMin = Place<QCheckBox>(this, "CheckVMin", FromTwips(6360, 3960, 255, 255));
    m_choixAction = Place<QComboBox>(this, "ChoixAction", FromTwips(7200, 3120, 1215, 315));
    m_boutonAide = Place<QPushButton>(this, "BoutonAide", FromTwips(840, 4200, 1335, 495));

    m_timerAcq = new QTimer(this);
    m_timerAcq->setObjectName(QStringLiteral("TimerAcq"));
    m_timerAcq->setInterval(1000);
    // A coarse timer may stray by 5% of its interval; a series must keep its nominal pace.
    m_timerAcq->setTimerType(Qt::PreciseTimer);

    m_controlLock = std::make_unique<ControlLock>(
        *this, QList<QWidget *>{m_picture5270, m_boutonSauve, m_comboComx, m_zCompteMesures,
                                m_zTemps2Mesures, m_oneShootOption, m_aboutButtom, m_boutonAide,
                                m_zValMax, m_zValMin, m_checkVMax, m_checkVMin, m_choixAction});
}

void MainForm::SetColoursAndFonts() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(ProgramFont());

    for (QLineEdit *entry : {m_zTemps2Mesures, m_zCompteMesures, m_zoneDde, m_zValMax, m_zValMin})
        SetColours(entry, QPalette::Base, Qt::white);
    SetColours(m_comboComx, QPalette::Base, QColor(192, 192, 255));
    SetColours(m_comboComx, QPalette::Button, QColor(192, 192, 255));
    SetColours(m_choixAction, QPalette::Base, Qt::white);
    SetColours(m_choixAction, QPalette::Button, Qt::white);
    SetColours(m_listMesures, QPalette::Base, QColor(224, 224, 224));
    SetColours(m_listMesures, QPalette::Text, QColor(255, 0, 0));
    SetColours(m_oneShootOption, QPalette::WindowText, QColor(192, 0, 0));
    SetColours(m_titreMesure, QPalette::WindowText, QColor(0, 0, 192));
    SetColours(m_labelImage, QPalette::WindowText, QColor(192, 0, 192));
    for (QFrame *outline : {m_shape1, m_shape3})
        SetColours(outline, QPalette::WindowText, Qt::black);

    for (QWidget *regular :
         {static_cast<QWidget *>(m_aboutButtom), static_cast<QWidget *>(m_titreMesure),
          static_cast<QWidget *>(m_labelVMax), static_cast<QWidget *>(m_labelAction),
          static_cast<QWidget *>(m_labelVMin)})
        regular->setFont(ProgramRegularFont());
}

void MainForm::SetTabOrder() {
    // ZoneDDE keeps its place in the order although it can never take the focus.
    const QList<QWidget *> order = {
        m_comboComx, m_zTemps2Mesures, m_zCompteMesures, m_boutonSauve, m_listMesures, m_boutonRun,
        m_zoneDde,   m_oneShootOption, m_aboutButtom,    m_picture5270, m_zValMax,     m_zValMin,
        m_checkVMax, m_checkVMin,      m_choixAction,    m_boutonAide};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void MainForm::ConnectEvents() {
    connect(m_boutonRun, &QPushButton::clicked, this, &MainForm::RunClicked);
    connect(m_boutonSauve, &QPushButton::clicked, this, &MainForm::StoreClicked);
    connect(m_picture5270, &PictureBox::clicked, this, &MainForm::PictureClicked);
    connect(m_aboutButtom, &QPushButton::clicked, this, [this] { ShowAbout(m_prompts); });
    connect(m_boutonAide, &QPushButton::clicked, this, &MainForm::OpenGuide);
    // toggled, not clicked: the program's own changes of the box run the same handling.
    connect(m_oneShootOption, &QCheckBox::toggled, this, &MainForm::OneShotClicked);
    connect(m_timerAcq, &QTimer::timeout, this, &MainForm::TimerTick);
    QHash<QLineEdit *, EntryBox> boxes;
    for (const EntryBox box : {EntryBox::Max, EntryBox::Min, EntryBox::Count, EntryBox::Delay}) {
        QLineEdit *entry = Entry(box);
        connect(entry, &QLineEdit::textChanged, this, [this, box] { emit EntryChanged(box); });
        boxes.insert(entry, box);
    }
    m_entryEvents = new EntryBoxEvents(
        boxes, [this] { return m_controlLock->MovesFocus(); }, this);
    connect(m_entryEvents, &EntryBoxEvents::LostFocus, this, &MainForm::EntryLostFocus);
    connect(m_entryEvents, &EntryBoxEvents::EnterPressed, this, &MainForm::EntryEnterPressed);
    connect(m_zoneDde, &QLineEdit::textChanged, this, &MainForm::ZoneDdeChange);
}

void MainForm::ZoneDdeChange(const QString &text) {
    emit DdeItemTextChanged(text);
    if (DdeWriting == 0)
        emit DdeItemChanged();
}

void MainForm::FillMainFormText() {
    setWindowTitle(ProductName() + QStringLiteral(" - KV5270 multimeter control software"));
    SetListTitle(EmptyListTitle());
    m_labelImage->setText(QStringLiteral("Instrument Control"));
    m_labelComm->setText(QStringLiteral("Port selection"));
    m_comboComx->clear();
    m_comboComx->addItems({QStringLiteral("Com1"), QStringLiteral("Com2"), QStringLiteral("Com3"),
                           QStringLiteral("Com4")});
    m_comboComx->setCurrentIndex(-1);
    m_labelT2Mesures->setText(QStringLiteral("Delay between 2 successive measures (unit : s)"));
    m_labelNreMesures->setText(QStringLiteral("Count of measures"));
    SetCaption(m_boutonRun, QStringLiteral("Start one measure"));
    SetCaption(m_boutonSauve, QStringLiteral(" Store\rmeasurements"));
    SetCaption(m_aboutButtom, QStringLiteral("About"));
    m_oneShootOption->setText(QStringLiteral("One-shot"));
    m_labelVMax->setText(QStringLiteral("Maximum"));
    m_labelVMin->setText(QStringLiteral("Minimum"));
    m_labelAction->setText(QStringLiteral("Action"));
    SetCaption(m_boutonAide, QStringLiteral("Guide"));
    m_choixAction->clear();
    m_choixAction->addItems({QStringLiteral("To mark"), QStringLiteral("To stop")});
    m_choixAction->setCurrentIndex(-1);
}

void MainForm::ShowCentred() {
    show();
    m_centring->CentreShown();
    activateWindow();
    m_comboComx->setFocus(Qt::OtherFocusReason);
}

void MainForm::closeEvent(QCloseEvent *event) {
    bool cancel = false;
    emit QueryUnload(cancel);
    event->setAccepted(!cancel);
}

void MainForm::OpenGuide() {
    m_guide.Open(QCoreApplication::applicationDirPath(), guideFileName);
}
