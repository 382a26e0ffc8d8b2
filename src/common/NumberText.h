// Number texts: instrument replies and file lines (read with "."), entry boxes (read under the
// user's locale), 16-bit rounding and the general number format that value texts are written in.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>

// The number a text begins with, read with "." as decimal point whatever the locale. Spaces,
// tabs and line feeds are skipped wherever they stand; 0 when no digit was read. A number
// beyond double range gives an infinity of its sign (one too small for it gives 0).
double LeadingNumber(const QString &text);

// True when the text, blanks around it allowed, is a number under the locale: sign, digits,
// the locale's decimal separator and an exponent ("e" or "E" under every locale). Group
// separators are refused, so that "1,5" under an English locale is not read as 15.
bool IsNumericText(const QString &text, const QLocale &locale = QLocale());

// The locale-aware conversions of a numeric text; empty when the text is not numeric or its
// value does not fit the type.
std::optional<double> TextToDouble(const QString &text, const QLocale &locale = QLocale());
std::optional<float> TextToSingle(const QString &text, const QLocale &locale = QLocale());

// Nearest integer, halves to the even neighbour; empty outside -32768..32767.
std::optional<qint16> ToInt16(double value);

// At most 15 significant digits after rounding to 15, no trailing zeros, the locale's decimal
// separator, no group separators; exponent notation below 1E-4 and from 1E15 up (1.5E-05, 1E+15).
QString GeneralNumberFormat(double value, const QLocale &locale = QLocale());
