/*
 * Reads the front-panel setup through four query transactions and maps each reply to the small
 * codes of InstrumentCodes; the names derived from those codes are what scripts and the setup file
 * get. ReadInstrumentState runs the queries in a fixed order and stops at the first one that
 * leaves a zero.
 */
#include "link/InstrumentState.h"

#include "common/NumberText.h"
#include "link/Protocol.h"
#include "link/ReplyKinds.h"

#include <QStringList>

namespace {

// The names that scripts and the setup file get for the function codes (code = position + 1).
const QStringList FunctionNames = {
    QStringLiteral("VOLT"),  QStringLiteral("AMP"), QStringLiteral("mAMP"), QStringLiteral("OHM"),
    QStringLiteral("DIODE"), QStringLiteral("DB"),  QStringLiteral("TC"),   QStringLiteral("TF")};
// 1-based position of the reply in the table, 0 when it is none of them: replies must equal
// the table's words exactly.
qint16 CodeOf(const QString &reply, const QStringList &table) {
    // indexOf gives -1 for a reply not in the table, so an unknown reply becomes code 0. A reply
    // at position 0 becomes code 1.
    return qint16(table.indexOf(reply) + 1);
}

} // namespace

QString InstrumentCodes::FunctionName() const {
    // Code 0 looks up index -1, and value() returns an empty string for it instead of failing.
    return FunctionNames.value(FunctionCode - 1);
}

QString InstrumentCodes::ModeName() const {
    switch (ModeCode) {
    case 1:
        return QStringLiteral("DC");
    case 2:
        return QStringLiteral("AC");
    case 3:
        return QStringLiteral("AD(AC+DC)");
    default:
        return QStringLiteral("NoMode");
    }
}

QString InstrumentCodes::BeepName() const {
    switch (BeepCode) {
    case 4:
        return QStringLiteral("BY(BEEP-ON)");
    case 5:
        return QStringLiteral("BN(BEEP-OFF)");
    default:
        return QString();
    }
}

QString InstrumentCodes::DisplayName() const {
    return ReplyKinds::DisplayWords().value(DisplayCode - 1);
}

QVariantMap InstrumentCodes::CodesAndNames() const {
    return {{QStringLiteral("function"), int(FunctionCode)},
            {QStringLiteral("mode"), int(ModeCode)},
            {QStringLiteral("beep"), int(BeepCode)},
            {QStringLiteral("range"), int(RangeCode)},
            {QStringLiteral("display"), int(DisplayCode)},
            {QStringLiteral("function_name"), FunctionName()},
            {QStringLiteral("mode_name"), ModeName()},
            {QStringLiteral("beep_name"), BeepName()}};
}

InstrumentState::InstrumentState(Protocol &protocol)
    : m_protocol(protocol) {}

qint16 InstrumentState::ReadInstrumentState() {
    QueryFunction();
    if (FunctionCode == 0)
        return 0;
    QueryMode();
    // The mode query sets both codes. A reply with a coupling but neither beep word leaves
    // BeepCode at 0 and also ends the reading here.
    if (BeepCode == 0 || ModeCode == 0)
        return 0;
    QueryRange();
    if (RangeCode == 0)
        return 0;
    QueryDisplay();
    if (DisplayCode == 0)
        return 0;
    return -1;
}

void InstrumentState::QueryFunction() {
    FunctionCode = 0;
    QString reply;
    // Only a result of 1 counts as a successful transaction; any other result leaves the code at
    // 0.
    if (m_protocol.Transact(QStringLiteral("F?"), reply) == 1)
        FunctionCode = CodeOf(reply, ReplyKinds::FunctionWords());
}

void InstrumentState::QueryMode() {
    ModeCode = 0;
    BeepCode = 0;
    QString reply;
    if (m_protocol.Transact(QStringLiteral("M?"), reply) != 1)
        return;
    // "AC+DC" also starts with "AC", so it is tested inside the AC branch, before settling on 2.
    // For example, "AC+DC BEEP-ON" gives mode 3 and beep 4.
    if (reply.startsWith(QLatin1String("AC")))
        ModeCode = reply.startsWith(QLatin1String("AC+DC")) ? 3 : 2;
    else if (reply.startsWith(QLatin1String("DC")))
        ModeCode = 1;
    else if (reply.startsWith(QLatin1String("BEEP")))
        ModeCode = 6;
    else
        return;
    if (reply.contains(QLatin1String("BEEP-ON")))
        BeepCode = 4;
    else if (reply.contains(QLatin1String("BEEP-OFF")))
        BeepCode = 5;
}

void InstrumentState::QueryRange() {
    RangeCode = 0;
    QString reply;
    if (m_protocol.Transact(QStringLiteral("R?"), reply) != 1)
        return;
    // "AUTO" anywhere in the reply adds 10 to the number LeadingNumber reads. For example, if that
    // number is 3, RangeCode becomes 13.
    const double autoranging = reply.contains(QLatin1String("AUTO")) ? 10 : 0;
    // A number that does not fit 16 bits comes from no instrument: a failed query.
    RangeCode = ToInt16(autoranging + LeadingNumber(reply)).value_or(0);
}

void InstrumentState::QueryDisplay() {
    DisplayCode = 0;
    QString reply;
    if (m_protocol.Transact(QStringLiteral("D?"), reply) == 1)
        DisplayCode = CodeOf(reply, ReplyKinds::DisplayWords());
}
