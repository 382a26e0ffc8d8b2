/*
 * Models the multimeter's front panel as plain state that two-letter command lines read and
 * change. Execute maps each command to a query or a setting and returns its reply text: "OK", or
 * "ERR" for anything unknown or refused. A reading starts from the stored input of the current
 * function, moved by the wandering drift and reduced by the reference when offset is on. It is
 * then scaled and formatted by the range that autoranging or the manual setting picks, and a value
 * beyond that range's full scale reads "O.L". Each function keeps its own input, so switching away
 * and back restores it.
 */
#include "Kv5270Panel.h"

#include <QHash>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace {

const QString Ok = QStringLiteral("OK");
const QString Refused = QStringLiteral("ERR");
const QString Overload = QStringLiteral("O.L");

} // namespace

// The inputs are eight values in the order of the Function enum, since Input and SetInput index
// them by the function's number.
Kv5270Panel::Kv5270Panel()
    : m_identity(QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0"))
    // Plausible bench values, one per function, in the function's base unit.
    , m_inputs{1.2345, 0.75, 0.0125, 1500.0, 0.62, -3.5, 23.5, 74.3} {}

const QList<Kv5270Panel::Range> &Kv5270Panel::Ranges() const {
    // One row per function, in Function's order; each row lists that function's ranges from the
    // smallest full scale up, and a range number is an index into its row plus one.
    static const QList<Range> table[] = {
        {{0.5, 1e3, "mV", 2}, {5, 1, "V", 4}, {50, 1, "V", 3}, {500, 1, "V", 2}, {1000, 1, "V", 1}},
        {{5, 1, "A", 4}, {10, 1, "A", 3}},
        {{0.0005, 1e6, "uA", 2}, {0.005, 1e6, "uA", 1}, {0.05, 1e3, "mA", 3}, {0.5, 1e3, "mA", 2}},
        {{500, 1, "Ohm", 2},
         {5e3, 1e-3, "KOhm", 4},
         {50e3, 1e-3, "KOhm", 3},
         {500e3, 1e-3, "KOhm", 2},
         {5e6, 1e-6, "MOhm", 4},
         {50e6, 1e-6, "MOhm", 3}},
        {{3, 1, "V", 4}},
        {{80, 1, "dB", 2}},
        {{1000, 1, "C", 1}},
        {{1832, 1, "F", 1}},
    };
    return table[int(m_function)];
}

bool Kv5270Panel::HasCoupling() const {
    return m_function == Function::Volt || m_function == Function::Amp ||
           m_function == Function::MilliAmp;
}

int Kv5270Panel::RangeCount() const {
    return int(Ranges().size());
}

double Kv5270Panel::WanderingInput() const {
    const double input = Input();
    if (!m_wandering)
        return input;
    // Two slow swings (five minutes and 47 s) and noise of a few display counts, relative to
    // the input, so a plot of a demonstration shows a curve in any function and range.
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_poweredOn).count();
    const double turn = 2 * std::numbers::pi;
    // With the noise this stays within about 0.57 percent, so a 1.2345 V input reads between about
    // 1.2275 and 1.2415 V.
    const double drift = 0.004 * std::sin(turn * t / 300) + 0.0015 * std::sin(turn * t / 47 + 1);
    const double noise = 0.0004 * (QRandomGenerator::global()->generateDouble() - 0.5);
    return input * (1 + drift + noise);
}

double Kv5270Panel::RelativeValue() const {
    const double value = WanderingInput();
    // The reference comes from the unwandering input, so an offset reading carries the drift and
    // noise plus any later change of input.
    return m_offset ? value - m_reference : value;
}

int Kv5270Panel::RangeInUse() const {
    if (!m_autoRange)
        return m_manualRange;
    const double magnitude = std::fabs(RelativeValue());
    const auto &ranges = Ranges();
    // The first range whose full scale covers the magnitude wins; with wandering off, 1.2345 V
    // passes 0.5, stops at 5 and gives range 2.
    for (int i = 0; i < ranges.size(); ++i) {
        if (magnitude <= ranges.at(i).fullScale)
            return i + 1;
    }
    // Beyond every full scale the top range is used, and MeasuredReading then reports an overload.
    return int(ranges.size());
}

QString Kv5270Panel::MeasuredReading() const {
    const double value = RelativeValue();
    const Range &range = Ranges().at(RangeInUse() - 1);
    if (std::fabs(value) > range.fullScale)
        return Overload;
    // For example, with wandering off, 0.0125 A in MilliAmp autoranges to range 3 and reads
    // "12.500 mA".
    return QString::number(value * range.multiplier, 'f', range.decimals) + QLatin1Char(' ') +
           QLatin1String(range.unit);
}

QString Kv5270Panel::Reading() const {
    return m_hold ? m_heldReading : MeasuredReading();
}

QString Kv5270Panel::ModeText() const {
    const QString beep = m_beep ? QStringLiteral("BEEP-ON") : QStringLiteral("BEEP-OFF");
    if (!HasCoupling())
        return beep;
    static const char *couplings[] = {"DC", "AC", "AC+DC"};
    // Only the three coupled functions name a coupling, as in "AC+DC BEEP-OFF"; the others give
    // the beep state alone.
    return QLatin1String(couplings[int(m_coupling)]) + QLatin1Char(' ') + beep;
}

QString Kv5270Panel::SetFunction(Function function) {
    m_function = function;
    // A new function starts afresh, as on the front panel.
    m_autoRange = true;
    m_manualRange = 1;
    m_hold = false;
    m_offset = false;
    return Ok;
}

QString Kv5270Panel::SetCoupling(Coupling coupling) {
    if (!HasCoupling())
        return Refused;
    m_coupling = coupling;
    return Ok;
}

// Bounded to the function's ranges: with 1.2345 V autoranged to range 2, "R+" fixes range 3, while
// "R-" from range 1 stays at 1.
QString Kv5270Panel::StepRange(int step) {
    // Stepping the range takes the panel out of autoranging, from the range in use.
    m_manualRange = qBound(1, RangeInUse() + step, RangeCount());
    m_autoRange = false;
    return Ok;
}

QString Kv5270Panel::Execute(const QString &command) {
    static const QHash<QString, Function> functions = {
        {QStringLiteral("VO"), Function::Volt},       {QStringLiteral("AM"), Function::Amp},
        {QStringLiteral("MA"), Function::MilliAmp},   {QStringLiteral("mA"), Function::MilliAmp},
        {QStringLiteral("OH"), Function::Ohm},        {QStringLiteral("DI"), Function::Diode},
        {QStringLiteral("DB"), Function::Decibel},    {QStringLiteral("TC"), Function::Celsius},
        {QStringLiteral("TF"), Function::Fahrenheit},
    };
    static const QHash<QString, Coupling> couplings = {
        {QStringLiteral("DC"), Coupling::Dc},
        {QStringLiteral("AC"), Coupling::Ac},
        {QStringLiteral("AD"), Coupling::AcDc},
    };
    static const char *functionNames[] = {"VOLT",  "AMP", "MAMP", "OHM",
                                          "DIODE", "DB",  "TDGC", "TDGF"};

    if (command == QLatin1String("I?"))
        return m_identity;
    // Queued texts take precedence over the panel's reading, one per query, until they are used
    // up.
    if (command == QLatin1String("S?"))
        return m_queuedReadings.isEmpty() ? Reading() : m_queuedReadings.takeFirst();
    if (command == QLatin1String("F?"))
        return QLatin1String(functionNames[int(m_function)]);
    if (command == QLatin1String("M?"))
        return ModeText();
    if (command == QLatin1String("R?")) {
        const QString number = QString::number(RangeInUse());
        return m_autoRange ? number + QStringLiteral(" AUTO") : number;
    }
    if (command == QLatin1String("D?")) {
        if (m_hold && m_offset)
            return QStringLiteral("HOLD+REF");
        if (m_hold)
            return QStringLiteral("HOLD");
        return m_offset ? QStringLiteral("REF") : QStringLiteral("NORMAL");
    }
    if (functions.contains(command))
        return SetFunction(functions.value(command));
    if (couplings.contains(command))
        return SetCoupling(couplings.value(command));
    if (command == QLatin1String("AY")) {
        m_autoRange = true;
        return Ok;
    }
    if (command == QLatin1String("AN")) {
        // Freezes whatever range autoranging had chosen at this moment.
        m_manualRange = RangeInUse();
        m_autoRange = false;
        return Ok;
    }
    if (command == QLatin1String("R+"))
        return StepRange(+1);
    if (command == QLatin1String("R-"))
        return StepRange(-1);
    if (command == QLatin1String("BY") || command == QLatin1String("BN")) {
        m_beep = command == QLatin1String("BY");
        return Ok;
    }
    if (command == QLatin1String("HD")) {
        // A second "HD" keeps the reading from the first; only "O0" or a new function releases it.
        if (!m_hold)
            m_heldReading = MeasuredReading();
        m_hold = true;
        return Ok;
    }
    if (command == QLatin1String("O1")) {
        // The reference is the unwandering input, not the displayed reading.
        m_reference = Input();
        m_offset = true;
        return Ok;
    }
    if (command == QLatin1String("O0")) {
        // Clears hold along with offset, so this one command returns the display to NORMAL.
        m_hold = false;
        m_offset = false;
        return Ok;
    }
    if (command == QLatin1String("L0") || command == QLatin1String("L1")) {
        // "L0" locks the keys and "L1" unlocks them; the lock changes the handling of no other
        // command here.
        m_keysLocked = command == QLatin1String("L0");
        return Ok;
    }
    return Refused;
}
