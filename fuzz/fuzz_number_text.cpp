// Number helpers: the leading number of a reply or file line, the locale-aware numeric test and
// conversions, 16-bit rounding and the general number format. Input: one byte choosing the
// user's locale, then a UTF-8 text. What the program writes back into an entry box must read
// back to the same number under the same locale.
#include "FuzzLocale.h"
#include "common/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace {

void CheckWrittenNumberReadsBack(double value, const QLocale &locale) {
    const QString written = GeneralNumberFormat(value, locale);
    const std::optional<double> back = TextToDouble(written, locale);
    if (!back)
        std::abort();
    // 15 significant digits are kept.
    if (std::isfinite(value) && std::fabs(*back - value) > std::fabs(value) * 1e-14)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QLocale locale = FuzzLocale(data[0]);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const double leading = LeadingNumber(text);
    if (std::isnan(leading))
        std::abort();
    if (const std::optional<qint16> rounded = ToInt16(leading)) {
        if (std::fabs(double(*rounded) - leading) > 0.5)
            std::abort();
    }
    if (std::isfinite(leading))
        CheckWrittenNumberReadsBack(leading, locale);

    const std::optional<double> number = TextToDouble(text, locale);
    if (number.has_value() != IsNumericText(text, locale))
        std::abort();
    if (number) {
        if (!std::isfinite(*number))
            std::abort();
        CheckWrittenNumberReadsBack(*number, locale);
        const std::optional<float> single = TextToSingle(text, locale);
        if (single && !std::isfinite(*single))
            std::abort();
    }
    return 0;
}
