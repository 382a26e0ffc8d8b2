// Interpretation of the instrument's readings (the replies to "S?"): their unit and scale, the
// value text that the list, the files and DDE clients get, and the form the front panel shows.
#pragma once

#include <QString>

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

    // The reading as the instrument's display shows it, with the micro and degree signs.
    static QString DisplayReading(const QString &reading);
};
