#include "link/Reading.h"

#include "common/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QChar MicroSign(0x00B5);
const QChar DegreeSign(0x00B0);

} // namespace

QString NotAReadingLine(const QString &reply) {
    return QStringLiteral("The instrument's reply is not a reading: ") + reply;
}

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

std::optional<double> ReadingInterpreter::ListedValue(const QString &reading,
                                                      const QString &valueText) {
    if (IsOverload(reading))
        return std::nullopt;
    return TextToDouble(valueText);
}

QString ReadingInterpreter::ReadingValueText(const QString &reading) {
    if (IsOverload(reading))
        return reading;
    const double value = ScaledValue(reading);
    // A number beyond double range has no value to write: like an overload, the reading
    // stands for itself rather than becoming some other number.
    if (!std::isfinite(value))
        return reading;
    return GeneralNumberFormat(value, QLocale());
}

ReadingForm ReadingInterpreter::FormOf(const QString &reply) {
    if (IsOverload(reply))
        return ReadingForm::Overload;
    // The units after which the instrument puts a blank need it; the others may follow the
    // digits directly ("1.005KOhm").
    static const QRegularExpression form(
        QStringLiteral("^ *[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
                       "(?: (?:V|A|C|F|Ohm)| ?(?:mV|uA|mA|dB|KOhm|MOhm))\\z"));
    if (!form.match(reply).hasMatch())
        return ReadingForm::NotAReading;
    // Beyond double range a number has no value to carry.
    ReadingInterpreter interpreter;
    return std::isfinite(interpreter.ScaledValue(reply)) ? ReadingForm::Reading
                                                         : ReadingForm::NotAReading;
}

std::optional<double> ReadingInterpreter::ReadingValue(const QString &reading) {
    if (FormOf(reading) != ReadingForm::Reading)
        return std::nullopt;
    // The value text under the C locale, read back: the number the list shows, not the
    // double-precision product just below it (1.005 KOhm is 1005, not 1004.9999999999999).
    ReadingInterpreter interpreter;
    const QLocale c = QLocale::c();
    bool ok = false;
    const double value = c.toDouble(GeneralNumberFormat(interpreter.ScaledValue(reading), c), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

double ReadingInterpreter::ScaledValue(const QString &reading) {
    const double factor = ParseUnit(reading);
    const double number = LeadingNumber(reading);
    return CurrentUnit == QLatin1String("Ohm") ? number * factor : number / factor;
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
