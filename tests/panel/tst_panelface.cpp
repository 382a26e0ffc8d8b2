// What a redraw of the control panel selects, checks and enables, from the five codes and from
// what the panel showed before; and when the range buttons may step.
#include "panel/PanelFace.h"

#include <QtTest>

// Registers both types with the meta-type system, which QTest needs to hold them in data columns
// and read them back with QFETCH and QTEST.
Q_DECLARE_METATYPE(PanelFace)
Q_DECLARE_METATYPE(InstrumentCodes)

char *toString(const PanelFace &face) {
    // When a QTEST comparison of two PanelFace values fails, QTest calls this overload to print
    // each side. It puts every field on one line, so the differing field shows up in the log.
    const QString text =
        QStringLiteral("function %1 mode %2 modes %3 beep %4 auto %5/%6 buttons %7 range \"%8\" "
                       "tag \"%9\" hold %10/%11 ref %12/%13")
            .arg(face.function)
            .arg(face.mode)
            .arg(face.modesEnabled)
            .arg(face.beepChecked)
            .arg(face.autoChecked)
            .arg(face.autoEnabled)
            .arg(face.rangeButtonsEnabled)
            .arg(face.rangeCaption, face.rangeTag)
            .arg(face.holdChecked)
            .arg(face.holdEnabled)
            .arg(face.refChecked)
            .arg(face.refEnabled);
    // QTest frees the returned text with delete[] once it has printed it. qPrintable's buffer
    // lives only until the end of this statement, so it is copied to the heap with qstrdup.
    return qstrdup(qPrintable(text));
}

namespace {

// Takes the arguments in the order function, mode, beep, range, display, and narrows each to
// qint16. For example, Codes(1, 1, 5, 3, 4) gives the codes that VoltFace() is expected to show.
InstrumentCodes Codes(int function, int mode, int beep, int range, int display) {
    InstrumentCodes codes;
    codes.FunctionCode = qint16(function);
    codes.ModeCode = qint16(mode);
    codes.BeepCode = qint16(beep);
    codes.RangeCode = qint16(range);
    codes.DisplayCode = qint16(display);
    return codes;
}

// A panel drawn in voltage, DC, beep off, manual range 3, normal display.
PanelFace VoltFace() {
    // Only the fields set here differ from a default PanelFace. The other rows start from this
    // face and change just what their codes alter.
    PanelFace face;
    face.function = 1;
    face.mode = 1;
    face.rangeCaption = QStringLiteral("3");
    face.rangeTag = QStringLiteral("5");
    face.refEnabled = false;
    return face;
}

} // namespace

class PanelFaceTest : public QObject {
    Q_OBJECT

private slots:
    void redraw_data();
    void redraw();
    void rangeButtons_data();
    void rangeButtons();
};

void PanelFaceTest::redraw_data() {
    QTest::addColumn<PanelFace>("shown");
    QTest::addColumn<InstrumentCodes>("codes");
    QTest::addColumn<PanelFace>("expected");

    // A default face stands for a panel that has shown nothing yet. Rows that start from it rather
    // than from VoltFace() tell whether the redraw depends on what was shown before.
    const PanelFace fresh;
    QTest::newRow("voltage, manual 3, normal") << fresh << Codes(1, 1, 5, 3, 4) << VoltFace();

    // Function code 4 with range code 13 is expected to check the auto box and disable the range
    // buttons, keeping caption "3" but with tag "6". Mode code 6 disables the coupling buttons.
    PanelFace autorange = VoltFace();
    autorange.function = 4;
    autorange.rangeTag = QStringLiteral("6");
    autorange.modesEnabled = false;
    autorange.beepChecked = true;
    autorange.autoChecked = true;
    autorange.rangeButtonsEnabled = false;
    QTest::newRow("resistance, autorange 13, no coupling")
        << VoltFace() << Codes(4, 6, 4, 13, 4) << autorange;

    // Display code 1 checks hold and enables the reference button. It also disables auto and both
    // range buttons, so the range cannot move while the reading is held.
    PanelFace held = VoltFace();
    held.autoEnabled = false;
    held.rangeButtonsEnabled = false;
    held.holdChecked = true;
    held.refEnabled = true;
    QTest::newRow("held display: range fixed") << fresh << Codes(1, 1, 5, 3, 1) << held;

    PanelFace offset = VoltFace();
    offset.autoEnabled = false;
    offset.rangeButtonsEnabled = false;
    offset.refChecked = true;
    offset.refEnabled = true;
    QTest::newRow("offset") << fresh << Codes(1, 1, 5, 3, 2) << offset;

    // Display code 3 checks both hold and reference but disables the hold button, so only the
    // offset can be unchecked.
    PanelFace both = held;
    both.holdEnabled = false;
    both.refChecked = true;
    QTest::newRow("hold and offset: only the offset unchecks")
        << fresh << Codes(1, 1, 5, 3, 3) << both;

    // Each of these functions sent with range code 1 shows caption "1", no tag, and auto and range
    // buttons disabled. Only function 2 keeps coupling: it is sent mode code 1 and keeps the modes
    // enabled. The others are sent mode code 6 and expect mode 0.
    for (const int function : {2, 5, 7, 8}) {
        PanelFace fixed = VoltFace();
        fixed.function = qint16(function);
        fixed.mode = function == 2 ? 1 : 0;
        fixed.modesEnabled = function == 2;
        fixed.rangeCaption = QStringLiteral("1");
        fixed.rangeTag.clear();
        fixed.autoEnabled = false;
        fixed.rangeButtonsEnabled = false;
        QTest::addRow("fixed range of function %d", function)
            << fresh << Codes(function, function == 2 ? 1 : 6, 5, 1, 4) << fixed;
    }

    // The same codes give different faces depending on what was shown. After VoltFace() the tag
    // stays "5" and mode 1 stays selected; on a fresh panel the tag is empty and mode 0.
    PanelFace decibel = VoltFace();
    decibel.function = 6;
    decibel.modesEnabled = false;
    decibel.rangeCaption = QStringLiteral("1");
    QTest::newRow("decibel keeps the tag of voltage")
        << VoltFace() << Codes(6, 6, 5, 1, 4) << decibel;
    PanelFace decibelFresh = decibel;
    decibelFresh.mode = 0;
    decibelFresh.rangeTag.clear();
    QTest::newRow("decibel on a fresh panel: no tag")
        << fresh << Codes(6, 6, 5, 1, 4) << decibelFresh;

    // The shown face has the coupling buttons disabled. Mode code 3 selects mode 3 and, because
    // acdc keeps VoltFace's modesEnabled, enables them again.
    PanelFace couplingShown = VoltFace();
    couplingShown.mode = 2;
    couplingShown.modesEnabled = false;
    PanelFace acdc = VoltFace();
    acdc.mode = 3;
    QTest::newRow("coupling again enables the modes")
        << couplingShown << Codes(1, 3, 5, 3, 4) << acdc;

    // Codes outside the tables leave what the panel shows, apart from the range.
    PanelFace unknown = couplingShown;
    unknown.beepChecked = true;
    unknown.holdChecked = true;
    unknown.holdEnabled = false;
    // With all five codes zero, only the range part changes: caption "0", auto disabled and range
    // buttons disabled. Beep, hold and the disabled modes carry over from the shown face.
    PanelFace unknownAfter = unknown;
    unknownAfter.rangeCaption = QStringLiteral("0");
    unknownAfter.autoEnabled = false;
    unknownAfter.rangeButtonsEnabled = false;
    QTest::newRow("unknown codes change nothing else")
        << unknown << Codes(0, 0, 0, 0, 0) << unknownAfter;
}

// QTEST compares RedrawnFace's result with the expected column using PanelFace equality, and
// prints both faces through toString on a mismatch.
void PanelFaceTest::redraw() {
    QFETCH(PanelFace, shown);
    QFETCH(InstrumentCodes, codes);
    QTEST(RedrawnFace(shown, codes), "expected");
}

// From these rows: down is allowed when the caption is above 1, and up only when the caption is
// below a non-empty tag. For example, caption "5" with tag "5" allows down but not up, and an
// empty caption allows neither.
void PanelFaceTest::rangeButtons_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("up");

    QTest::newRow("top of voltage") << "5"
                                    << "5" << true << false;
    QTest::newRow("middle") << "3"
                            << "5" << true << true;
    QTest::newRow("range 1") << "1"
                             << "6" << false << true;
    QTest::newRow("no tag") << "2"
                            << "" << true << false;
    QTest::newRow("nothing shown") << ""
                                   << "" << false << false;
}

// Only caption and tag are set, so the two predicates are checked against those fields alone.
void PanelFaceTest::rangeButtons() {
    QFETCH(QString, caption);
    QFETCH(QString, tag);
    PanelFace face;
    face.rangeCaption = caption;
    face.rangeTag = tag;
    QTEST(RangeDownAllowed(face), "down");
    QTEST(RangeUpAllowed(face), "up");
}

// No QApplication is created, since nothing here makes widgets.
QTEST_APPLESS_MAIN(PanelFaceTest)
#include "tst_panelface.moc"
