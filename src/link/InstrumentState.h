// The instrument's front-panel setup as five codes read with "F?", "M?", "R?" and "D?", and the
// short names of three of them that the instrument setup file stores.
#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class Protocol;

// The five codes, 0 when not recognised. Mode and beep share one numbering: modes 1 "DC",
// 2 "AC", 3 "AC+DC", 6 no coupling ("BEEP"); beep 4 on, 5 off. RangeCode is the range number,
// plus 10 when autoranging (10 itself counts as manual range 10).
struct InstrumentCodes {
    qint16 FunctionCode = 0; // 1 VOLT, 2 AMP, 3 MAMP, 4 OHM, 5 DIODE, 6 DB, 7 TDGC, 8 TDGF
    qint16 ModeCode = 0;
    qint16 BeepCode = 0;
    qint16 RangeCode = 0;
    qint16 DisplayCode = 0; // 1 HOLD, 2 REF, 3 HOLD+REF, 4 NORMAL

    // AMP, DIODE and the two temperatures have one fixed range.
    bool HasFixedRange() const {
        return FunctionCode == 2 || FunctionCode == 5 || FunctionCode == 7 || FunctionCode == 8;
    }

    // Stored names: "VOLT", "AMP", "mAMP", "OHM", "DIODE", "DB", "TC", "TF" or empty.
    QString FunctionName() const;
    // "DC", "AC", "AD(AC+DC)", else "NoMode".
    QString ModeName() const;
    // "BY(BEEP-ON)", "BN(BEEP-OFF)" or empty.
    QString BeepName() const;
    // The reply that DisplayCode stands for: "HOLD", "REF", "HOLD+REF", "NORMAL" or empty.
    QString DisplayName() const;

    // As scripts get them: the five codes ("function", "mode", "range", "display", "beep") and
    // the three names ("function_name", "mode_name", "beep_name").
    QVariantMap CodesAndNames() const;
};

// Reads the codes from the instrument; the port is open and the instrument detected.
class InstrumentState : public InstrumentCodes {
public:
    explicit InstrumentState(Protocol &protocol);

    // -1 when all five codes were read, else 0. Stops at the first query that fails; the codes
    // of the queries that did not run keep their values.
    qint16 ReadInstrumentState();

    // One transaction each; each first sets its code(s) to 0, so a failure leaves 0.
    void QueryFunction();
    void QueryMode();
    void QueryRange();
    void QueryDisplay();

private:
    Protocol &m_protocol;
};
