// Reading interpretation: any reply text, as the serial layer decodes it, through the unit, the
// value text, the value that scripts get and the display form. Input: one byte choosing the
// user's locale, then the reply.
#include "FuzzLocale.h"
#include "common/NumberText.h"
#include "link/Reading.h"
#include "link/Windows1252.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QLocale locale = FuzzLocale(data[0]);
    QLocale::setDefault(locale);
    QString reading;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] >= 32)
            reading.append(Windows1252::Decode(data[i]));
    }

    ReadingInterpreter interpreter;
    const QString value = interpreter.ReadingValueText(reading);
    // A value text is the reading itself (an overload, or a number beyond double range) or a
    // number the user's locale reads back.
    if (value != reading && !IsNumericText(value, locale))
        std::abort();
    // A number travels with a reading only, and it is the one its value text shows.
    const std::optional<double> number = ReadingInterpreter::ReadingValue(reading);
    if (number.has_value() != (ReadingInterpreter::FormOf(reading) == ReadingForm::Reading))
        std::abort();
    if (number && TextToDouble(value, locale) != number)
        std::abort();
    const float factor = interpreter.ParseUnit(reading);
    if (factor != 1.0f && factor != 1000.0f && factor != 1000000.0f)
        std::abort();
    const QString display = ReadingInterpreter::DisplayReading(reading);
    if (display.size() < reading.size() || display.size() > reading.size() + 1)
        std::abort();
    return 0;
}
