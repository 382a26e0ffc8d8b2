/*
 * Classifies a reply by its text alone, against fixed word tables, and maps a command's first line
 * to the kind of reply it asks for; IsStray joins the two. Each table is built once, on first use,
 * as a function-local static shared by every later call. KindOf tries the identity first, then the
 * function, display and mode words, then the reading form, so the first match wins.
 */
#include "link/ReplyKinds.h"

#include "link/Reading.h"

namespace {

// AskedBy cuts the command at its first CR, since each CR ends a line the instrument answers in
// turn.
constexpr QChar CarriageReturn(13);

// Every form "M?" gives: the coupling (none in the functions without one) and the beep.
QStringList MakeModeWords() {
    QStringList words;
    // Eight words in all: each beep alone, then with each coupling, e.g. "AC+DC BEEP-OFF".
    for (const QString &beep : {QStringLiteral("BEEP-ON"), QStringLiteral("BEEP-OFF")}) {
        words << beep;
        for (const QString &coupling :
             {QStringLiteral("DC"), QStringLiteral("AC"), QStringLiteral("AC+DC")})
            words << coupling + QLatin1Char(' ') + beep;
    }
    return words;
}

const QStringList &ModeWords() {
    static const QStringList words = MakeModeWords();
    return words;
}

} // namespace

namespace ReplyKinds {

const QStringList &FunctionWords() {
    static const QStringList words = {QStringLiteral("VOLT"),  QStringLiteral("AMP"),
                                      QStringLiteral("MAMP"),  QStringLiteral("OHM"),
                                      QStringLiteral("DIODE"), QStringLiteral("DB"),
                                      QStringLiteral("TDGC"),  QStringLiteral("TDGF")};
    return words;
}

const QStringList &DisplayWords() {
    static const QStringList words = {QStringLiteral("HOLD"), QStringLiteral("REF"),
                                      QStringLiteral("HOLD+REF"), QStringLiteral("NORMAL")};
    return words;
}

ReplyKind KindOf(const QString &reply) {
    // Containment, not equality: any reply holding the name is an identity, whatever else it looks
    // like.
    if (reply.contains(InstrumentName, Qt::CaseSensitive))
        return ReplyKind::Identity;
    if (FunctionWords().contains(reply))
        return ReplyKind::Function;
    if (DisplayWords().contains(reply))
        return ReplyKind::Display;
    if (ModeWords().contains(reply))
        return ReplyKind::Mode;
    if (ReadingInterpreter::FormOf(reply) == ReadingForm::Reading)
        return ReplyKind::Reading;
    return ReplyKind::Other;
}

ReplyKind AskedBy(const QString &command) {
    // With no CR, indexOf gives -1 and left keeps the whole command.
    const QStringView line = QStringView(command).left(command.indexOf(CarriageReturn));
    if (line == QLatin1String("S?"))
        return ReplyKind::Reading;
    if (line == QLatin1String("I?"))
        return ReplyKind::Identity;
    if (line == QLatin1String("F?"))
        return ReplyKind::Function;
    if (line == QLatin1String("M?"))
        return ReplyKind::Mode;
    if (line == QLatin1String("D?"))
        return ReplyKind::Display;
    return ReplyKind::Other;
}

bool IsStray(ReplyKind asked, const QString &reply) {
    const ReplyKind kind = KindOf(reply);
    // An unrecognised reply is never stray: asked Reading, "VOLT" is stray, "OK" is not.
    return kind != ReplyKind::Other && kind != asked;
}

} // namespace ReplyKinds
