/*
 * Parses a duration by matching number-and-unit parts one after another from the start of the
 * text, summing each number times its unit's seconds. Units must fall in size, each at most once:
 * a unit is searched for only from the one after the last used. A bare number is taken only as the
 * whole text. Any refusal gives no seconds and a message quoting the text and the accepted forms.
 */
#include "cli/Duration.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

struct Unit {
    QLatin1StringView name;
    double seconds;
};

// Largest first: a duration names them in this order.
constexpr std::array<Unit, 5> Units = {{{QLatin1StringView("d"), 24 * 3600.0},
                                        {QLatin1StringView("h"), 3600.0},
                                        {QLatin1StringView("m"), 60.0},
                                        {QLatin1StringView("s"), 1.0},
                                        {QLatin1StringView("ms"), 0.001}}};

const QString Forms = QStringLiteral("seconds, or a number with a unit, d, h, m, s or ms, "
                                     "largest first (90, 30s, 90m, 8h, 1h30m, 2d)");

} // namespace

ParsedDuration ParseDuration(const QString &text) {
    const auto refused = [&text](const QString &why) {
        return ParsedDuration{std::nullopt,
                              QStringLiteral("\"%1\" %2; a duration is %3").arg(text, why, Forms)};
    };
    if (text.isEmpty())
        return ParsedDuration{std::nullopt,
                              QStringLiteral("an empty duration; a duration is ") + Forms};
    // Numbers with a dot, whatever the user's locale; the part after a number is its unit.
    static const QRegularExpression part(QStringLiteral("\\G(\\d+(?:\\.\\d+)?|\\.\\d+)([a-z]*)"));
    double seconds = 0;
    qsizetype at = 0;
    std::size_t nextUnit = 0;
    bool plain = false;
    while (at < text.size()) {
        const QRegularExpressionMatch match = part.match(text, at);
        // plain means a bare number came first, so anything after it is refused: "1.5.5" matches
        // "1.5", then ".5".
        if (!match.hasMatch() || plain) {
            // Only a leading minus is named, as in "-5"; every other refusal is "is no duration".
            if (text.startsWith(QLatin1Char('-')))
                return refused(QStringLiteral("is negative"));
            return refused(QStringLiteral("is no duration"));
        }
        const double number = QLocale::c().toDouble(match.captured(1));
        const QString name = match.captured(2);
        double unitSeconds = 1;
        if (name.isEmpty()) {
            // A plain number is seconds; it stands alone.
            if (at != 0)
                return refused(QStringLiteral("has a number without a unit"));
            plain = true;
        } else {
            std::size_t unit = nextUnit;
            // "1h30m": h is found at index 1, so m is searched from 2. "30m1h": m is found at 2, h
            // is searched from 3 and not found, so it is out of order.
            while (unit < Units.size() && Units[unit].name != name)
                ++unit;
            if (unit == Units.size()) {
                const bool known = std::any_of(Units.begin(), Units.end(),
                                               [&](const Unit &u) { return u.name == name; });
                return refused(known ? QStringLiteral("names a unit twice or out of order")
                                     : QStringLiteral("has an unknown unit \"%1\"").arg(name));
            }
            unitSeconds = Units[unit].seconds;
            nextUnit = unit + 1;
        }
        seconds += number * unitSeconds;
        // The limit is 3,153,600,000 seconds: "36500d" reaches it exactly and passes, "36501d" is
        // refused; a huge digit string that converts to infinity fails isfinite.
        if (!std::isfinite(seconds) || seconds > LongestDurationSeconds)
            return refused(QStringLiteral("is too long (at most 100 years)"));
        at = match.capturedEnd();
    }
    return ParsedDuration{seconds, QString()};
}
