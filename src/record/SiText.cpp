#include "record/SiText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// More than any instrument gives, fewer than a double holds: scaling noise falls below them.
constexpr int ReadingDigits = 12;

bool TakesPrefix(const QString &unit) {
    return unit == QLatin1String("V") || unit == QLatin1String("A") || unit == QLatin1String("Ohm");
}

QString Prefix(int exponent) {
    switch (exponent) {
    case -12:
        return QStringLiteral("p");
    case -9:
        return QStringLiteral("n");
    case -6:
        return QStringLiteral("\u00b5");
    case -3:
        return QStringLiteral("m");
    case 3:
        return QStringLiteral("k");
    case 6:
        return QStringLiteral("M");
    case 9:
        return QStringLiteral("G");
    default:
        return QString();
    }
}

// The power of ten of the value's first digit; 0 for 0.
int DecimalExponent(double value) {
    // A hair above the exact power, so that 0.001 is -3 and not -4 after rounding in log10.
    return value == 0 ? 0 : int(std::floor(std::log10(std::abs(value)) + 1e-12));
}

double RoundToSignificant(double value, int significant) {
    if (value == 0 || !std::isfinite(value))
        return value;
    // Through a decimal text: rounded exactly as the user will read it.
    return QString::number(value, 'e', significant - 1).toDouble();
}

QString WithoutTrailingZeros(QString text) {
    const QString point = QLocale().decimalPoint();
    if (!text.contains(point))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(point))
        text.chop(point.size());
    return text;
}

QString Joined(const QString &number, const QString &unit) {
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

} // namespace

SiScale ScaleFor(double magnitude, const QString &baseUnit) {
    const bool milliamperes = baseUnit == QLatin1String("mA");
    const QString unit = milliamperes ? QStringLiteral("A") : baseUnit;
    if (!TakesPrefix(unit))
        return {1, baseUnit};
    const double inUnit = std::abs(magnitude) * (milliamperes ? 1e-3 : 1);
    const int exponent =
        std::isfinite(inUnit) && inUnit > 0
            ? std::clamp(int(std::floor(DecimalExponent(inUnit) / 3.0)) * 3, -12, 9)
            : 0;
    return {std::pow(10.0, exponent) / (milliamperes ? 1e-3 : 1), Prefix(exponent) + unit};
}

QString PlainNumber(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    // A value that rounds to zero is written without its sign.
    if (locale.toDouble(text) == 0 && text.startsWith(locale.negativeSign()))
        text.remove(0, locale.negativeSign().size());
    return text;
}

QString SiText(double value, const QString &baseUnit, int significant) {
    if (!std::isfinite(value))
        return Joined(QLocale().toString(value), baseUnit);
    // Rounded before the prefix is chosen: 999.96 mV at three digits is 1 V.
    const double rounded = RoundToSignificant(value, significant);
    const SiScale scale = ScaleFor(rounded, baseUnit);
    const double scaled = rounded / scale.divisor;
    const int decimals = std::max(0, significant - 1 - DecimalExponent(scaled));
    return Joined(WithoutTrailingZeros(PlainNumber(scaled, decimals)), scale.unit);
}

QString SiReadingText(double value, const QString &baseUnit) {
    return SiText(value, baseUnit, ReadingDigits);
}
