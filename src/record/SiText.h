// Values as a bench user reads them: an SI prefix on the base unit ("12.34 mV", "681 µV",
// "1.005 kOhm"), none on units that take none (dB, °C, °F, and values without a unit), the
// user's decimal separator and no group separators.
#pragma once

#include <QString>

// How values of a unit are written at some magnitude: divided by `divisor`, followed by `unit`.
struct SiScale {
    double divisor = 1;
    QString unit;
};

// The scale for values of about `magnitude` (the largest that a text or an axis shows) in
// `baseUnit`, from pico to giga. Currents are kept in mA and are scaled from the ampere.
SiScale ScaleFor(double magnitude, const QString &baseUnit);

// The value rounded to `significant` digits with its prefixed unit, trailing zeros dropped.
QString SiText(double value, const QString &baseUnit, int significant);

// A reading's value with all of its own digits (the noise that scaling leaves in a double is
// rounded away).
QString SiReadingText(double value, const QString &baseUnit);

// The number alone, rounded to `decimals` places, without "-0" and without group separators.
QString PlainNumber(double value, int decimals);
