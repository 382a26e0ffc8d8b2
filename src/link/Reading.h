// Interpretation of the instrument's readings (the replies to "S?"): their unit and scale, the
// value text that the list, the files and DDE clients get, and the form the front panel shows.
#pragma once

#include <QString>

#include <optional>

// What a reply to "S?" is: an overload, a reading as the instrument writes one, or a text that
// is no reading and so has no value anywhere a number travels.
enum class ReadingForm { Overload, Reading, NotAReading };

// Where a script looks for a reading's mark, the one of a reply that is no reading.
inline const QString NotAReadingMark = QStringLiteral("not a reading");
// The line that tells the user, or a script's error, that a reply is no reading.
QString NotAReadingLine(const QString &reply);

class ReadingInterpreter {
public:
    // Unit of the last reading that went through ParseUnit: "V", "A", "°C", "°F", "mA", "dB",
    // "Ohm", or empty when its end matched no known unit. Overload readings leave it alone.
    QString CurrentUnit;

    // Sets CurrentUnit from the end of the reading and returns its scale factor (1, 1000 or
    // 1000000): millivolts and microamperes are divided by it, kilohms and megohms multiplied.
    float ParseUnit(const QString &reading);

    // True when the reading, its leading blanks removed, begins with a capital "O".
    static bool IsOverload(const QString &reading);

    // The value in volts, milliamperes or ohms in the general number format of the user's
    // locale; an overload reading, or one whose value lies beyond double range, is returned as
    // it is, blanks included.
    QString ReadingValueText(const QString &reading);
    // The value that a threshold marks: the value text a list line shows for the reading, read
    // back under the user's locale, so that the mark agrees with what the user sees; none for an
    // overload or a text that is no number.
    static std::optional<double> ListedValue(const QString &reading, const QString &valueText);

    // A reading is written as the instrument writes one: blanks before it, a number (sign,
    // digits, one ".", an exponent) whose text runs up to its unit, the blank the instrument puts
    // before "V", "A", "C", "F" and "Ohm" (one blank, optional before the other units), one of
    // the known units, and a value within double range. An overload begins with "O".
    static ReadingForm FormOf(const QString &reply);

    // The value of a reading in its base unit, exactly as its value text shows it (rounded to
    // the general number format's 15 digits, so that a list, a file and a script agree digit
    // for digit); empty for an overload and for a text that is no reading.
    static std::optional<double> ReadingValue(const QString &reading);

    // The reading as the instrument's display shows it, with the micro and degree signs.
    static QString DisplayReading(const QString &reading);

private:
    // The leading number in the base unit, through ParseUnit (so CurrentUnit follows).
    double ScaledValue(const QString &reading);
};
