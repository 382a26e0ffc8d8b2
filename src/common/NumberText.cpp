#include "common/NumberText.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSkippedBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double LeadingNumber(const QString &text) {
    // Collect the characters that continue a number into a plain C-locale form.
    QByteArray number;
    bool digitSeen = false;
    bool pointSeen = false;
    enum class Stage { Sign, Mantissa, ExponentSign, Exponent } stage = Stage::Sign;

    for (const QChar c : text) {
        if (isSkippedBlank(c))
            continue;
        if (stage == Stage::Sign && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            if (c == QLatin1Char('-')) // from_chars takes no leading "+"
                number += '-';
            stage = Stage::Mantissa;
        } else if ((stage == Stage::Sign || stage == Stage::Mantissa) && isAsciiDigit(c)) {
            number += char(c.unicode());
            digitSeen = true;
            stage = Stage::Mantissa;
        } else if ((stage == Stage::Sign || stage == Stage::Mantissa) && c == QLatin1Char('.') &&
                   !pointSeen) {
            number += '.';
            pointSeen = true;
            stage = Stage::Mantissa;
        } else if (stage == Stage::Mantissa && digitSeen &&
                   (c == QLatin1Char('e') || c == QLatin1Char('E'))) {
            number += 'e';
            stage = Stage::ExponentSign;
        } else if (stage == Stage::ExponentSign &&
                   (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            number += char(c.unicode());
            stage = Stage::Exponent;
        } else if ((stage == Stage::ExponentSign || stage == Stage::Exponent) && isAsciiDigit(c)) {
            number += char(c.unicode());
            stage = Stage::Exponent;
        } else {
            break;
        }
    }
    if (!digitSeen)
        return 0.0;
    // A dangling exponent mark ("5e", "5e-") adds nothing to the value.
    while (number.endsWith('e') || number.endsWith('+') || number.endsWith('-'))
        number.chop(1);
    double value = 0.0;
    const auto result =
        std::from_chars(number.constData(), number.constData() + number.size(), value);
    // Beyond double range: an overflow gives an infinity, so that "1e400" never passes for a
    // small number; an underflow rounds to zero.
    if (result.ec == std::errc::result_out_of_range)
        return QLocale::c().toDouble(QLatin1String(number));
    return value;
}

std::optional<double> TextToDouble(const QString &text, const QLocale &locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The text in C notation: the locale's decimal separator and signs mapped, the exponent
    // mark taken in either case (the exponent is part of a number's form, though some locales
    // refuse a lower-case "e"). Anything else, group separators and "inf" among it, is refused.
    const QString decimalPoint = locale.decimalPoint();
    const QString negativeSign = locale.negativeSign();
    const QString positiveSign = locale.positiveSign();
    QString plain;
    plain.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-'))
            plain += c;
        else if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            plain += QLatin1Char('e');
        else if (decimalPoint == c)
            plain += QLatin1Char('.');
        else if (negativeSign == c)
            plain += QLatin1Char('-');
        else if (positiveSign == c)
            plain += QLatin1Char('+');
        else
            return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsNumericText(const QString &text, const QLocale &locale) {
    return TextToDouble(text, locale).has_value();
}

std::optional<float> TextToSingle(const QString &text, const QLocale &locale) {
    const std::optional<double> value = TextToDouble(text, locale);
    if (!value)
        return std::nullopt;
    const float single = static_cast<float>(*value);
    if (!std::isfinite(single))
        return std::nullopt;
    return single;
}

std::optional<qint16> ToInt16(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString GeneralNumberFormat(double value, const QLocale &locale) {
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // The general form with 15 digits rounds to 15 significant digits, drops trailing zeros and
    // switches to exponent notation below 1E-4 and from 1E15 up, the thresholds wanted here.
    // to_chars ignores the C library's locale, so the separator is set below and only there.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}
