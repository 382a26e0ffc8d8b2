#include "Reading.h"

#include "NumberText.h"

#include <cmath>

namespace {

const QChar MicroSign(0x00B5);
const QChar DegreeSign(0x00B0);

} // namespace

float ReadingInterpreter::ParseUnit(const QString &reading) {
    // The instrument ends a reading with its unit: the two-character endings decide first, then
    // the resistance units. Case matters: "5 mv" is no millivolt reading.
    const QString lastTwo = reading.right(2);
    if (lastTwo == QLatin1String(" V") || lastTwo == QLatin1String(" A")) {
        CurrentUnit = reading.right(1);
        return 1.0f;
    }
    if (lastTwo == QLatin1String(" C") || lastTwo == QLatin1String(" F")) {
        CurrentUnit = DegreeSign + reading.right(1);
        return 1.0f;
    }
    if (lastTwo == QLatin1String("mV")) {
        CurrentUnit = QStringLiteral("V");
        return 1000.0f;
    }
    if (lastTwo == QLatin1String("uA")) {
        CurrentUnit = QStringLiteral("mA");
        return 1000.0f;
    }
    if (lastTwo == QLatin1String("mA") || lastTwo == QLatin1String("dB")) {
        CurrentUnit = lastTwo;
        return 1.0f;
    }

    const QString lastFour = reading.right(4);
    if (lastFour == QLatin1String(" Ohm")) {
        CurrentUnit = QStringLiteral("Ohm");
        return 1.0f;
    }
    if (lastFour == QLatin1String("KOhm")) {
        CurrentUnit = QStringLiteral("Ohm");
        return 1000.0f;
    }
    if (lastFour == QLatin1String("MOhm")) {
        CurrentUnit = QStringLiteral("Ohm");
        return 1000000.0f;
    }
    CurrentUnit.clear();
    return 1.0f;
}

bool ReadingInterpreter::IsOverload(const QString &reading) {
    for (const QChar c : reading) {
        if (c != QLatin1Char(' '))
            return c == QLatin1Char('O');
    }
    return false;
}

QString ReadingInterpreter::ReadingValueText(const QString &reading) {
    if (IsOverload(reading))
        return reading;
    const double factor = ParseUnit(reading);
    const double number = LeadingNumber(reading);
    const double value = CurrentUnit == QLatin1String("Ohm") ? number * factor : number / factor;
    // A number beyond double range has no value to write: like an overload, the reading
    // stands for itself rather than becoming some other number.
    if (!std::isfinite(value))
        return reading;
    return GeneralNumberFormat(value, QLocale());
}

QString ReadingInterpreter::DisplayReading(const QString &reading) {
    QString display = reading;
    const qsizetype micro = display.indexOf(QLatin1String("uA"));
    if (micro >= 0) {
        display[micro] = MicroSign;
        return display;
    }
    // The temperature letter is appended and the reading's own letter becomes the degree sign,
    // which inserts the sign before the letter when the reading ends with it.
    for (const char *blankLetter : {" C", " F"}) {
        const qsizetype at = display.indexOf(QLatin1String(blankLetter));
        if (at >= 0) {
            display.append(QLatin1Char(blankLetter[1]));
            display[at + 1] = DegreeSign;
            return display;
        }
    }
    return display;
}
