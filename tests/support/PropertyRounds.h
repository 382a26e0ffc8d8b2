// Rounds of a property test over random schedules: how many (AMPELIO_PROPERTY_ROUNDS, else the
// suite's own small number) and from which seed (AMPELIO_PROPERTY_SEED, else 1, so that the
// suite gives the same verdict run after run; CI picks fresh seeds). A failure names its seed.
#pragma once

#include "Kv5270Simulator.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace PropertyRounds {

// The reply time-out the property tests give the link: short, so that late replies cost little,
// yet long enough that on a busy machine a late reply still comes within what the link waits for
// (a fifth of it later, of two fifths).
constexpr int ReplyTimeoutMs = 500;
// The chance of a fault per reply, in percent.
constexpr int FaultPercent = 30;

inline int Count(int inSuite) {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("AMPELIO_PROPERTY_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : inSuite;
}

inline quint32 FirstSeed() {
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("AMPELIO_PROPERTY_SEED").toUInt(&ok);
    return ok ? seed : 1;
}

// Runs every round (round gives the first broken promise of its seed's schedule with an account
// of the round, or an empty text) and tells how many broke. Each broken seed and the first one's
// account go to the test's log line by line, as a failure's message is cut short.
inline QString Run(int inSuite, const std::function<QString(quint32)> &round) {
    const int rounds = Count(inSuite);
    const quint32 first = FirstSeed();
    qInfo("%d rounds from seed %u (AMPELIO_PROPERTY_SEED repeats them)", rounds, first);
    int broken = 0;
    QString firstBroken;
    for (int i = 0; i < rounds; ++i) {
        const quint32 seed = first + quint32(i);
        const QString account = round(seed);
        if (account.isEmpty())
            continue;
        ++broken;
        const QStringList lines = account.split(QLatin1Char('\n'));
        qInfo("seed %u: %s", seed, qPrintable(lines.constFirst()));
        if (!firstBroken.isEmpty())
            continue;
        firstBroken = QStringLiteral("seed %1: %2").arg(seed).arg(lines.constFirst());
        for (const QString &line : lines.mid(1))
            qInfo("%s", qPrintable(line));
    }
    if (broken == 0)
        return QString();
    return QStringLiteral("%1 of %2 rounds broke; the first: %3")
        .arg(broken)
        .arg(rounds)
        .arg(firstBroken);
}

// The hostile instrument of one round: counting readings, faults drawn from the seed, of the
// kinds AMPELIO_PROPERTY_FAULTS names (as kv5270-sim --faults does; late, split, foreign and
// garbage when unset), so that a run can tell which kinds break a promise.
inline void MakeHostile(Kv5270Simulator &simulator, quint32 seed) {
    simulator.SetPacing(false);
    simulator.SetCountingReadings(true);
    simulator.SetFaultSchedule(seed, FaultPercent, ReplyTimeoutMs);
    // The kinds whose every schedule the link answers right, whatever the timing, unless others
    // are named. A reply sent twice or with an extra DC1 is dropped only when it is in before
    // the next command goes out.
    const QString named = qEnvironmentVariable("AMPELIO_PROPERTY_FAULTS",
                                               QStringLiteral("late,split,foreign,garbage"));
    if (const auto kinds = FaultsNamed(named))
        simulator.SetFaultKinds(*kinds);
}

// The command lines equal to command that reached the instrument, once it has read and answered
// everything sent to it (a late reply holds back the commands after it).
inline int Received(const Kv5270Simulator &simulator, const QByteArray &command = "S?") {
    // Idle at two looks in a row: a terminal hands over what was written a moment later.
    int idleLooks = 0;
    [[maybe_unused]] const bool idle = QTest::qWaitFor(
        [&] {
            idleLooks = simulator.Idle() ? idleLooks + 1 : 0;
            return idleLooks >= 2;
        },
        60000);
    int count = 0;
    for (const ReceivedCommand &received : simulator.Commands())
        count += received.line == command ? 1 : 0;
    return count;
}

// The reply the instrument meant for the ordinal-th (from 1) command line equal to command. An
// instrument busy with a late reply reads the next command only once that reply is out, so this
// waits for it; none when it never came.
inline std::optional<SentReply> Meant(const Kv5270Simulator &simulator, const QByteArray &command,
                                      int ordinal) {
    std::optional<SentReply> found;
    [[maybe_unused]] const bool answered = QTest::qWaitFor(
        [&] {
            int left = ordinal;
            for (const SentReply &reply : simulator.SentReplies()) {
                if (reply.command == command && --left == 0) {
                    found = reply;
                    return true;
                }
            }
            return false;
        },
        60000);
    return found;
}

// The n of a counting reading "n.000 V", the only readings the hostile instrument sends.
inline std::optional<double> CountedValue(const QString &text) {
    static const QRegularExpression counted(QStringLiteral("^(\\d+)\\.000 V$"));
    const QRegularExpressionMatch match = counted.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The value text the list, the measurement file and the text item show for a reply to "S?" of
// the hostile instrument, under a locale with "." (worked out by hand from the reading rules for
// each garbage text the instrument sends).
inline QString ListValueText(const QString &text) {
    if (const std::optional<double> value = CountedValue(text))
        return QString::number(*value, 'f', 0);
    static const QHash<QString, QString> garbage = {
        {QStringLiteral("garbage"), QStringLiteral("0")},
        {QStringLiteral("1.2.3 V"), QStringLiteral("1.2")},
        {QStringLiteral("1,5 V"), QStringLiteral("1")},
        {QStringLiteral("nan V"), QStringLiteral("0")},
        {QStringLiteral("12 VV"), QStringLiteral("12")},
        {QStringLiteral("-"), QStringLiteral("0")},
        {QStringLiteral("V"), QStringLiteral("0")},
        {QStringLiteral(" #?"), QStringLiteral("0")},
    };
    return garbage.value(text, QStringLiteral("<unknown reply>"));
}

// The replies meant, one a line, for a failure's account.
inline QString Account(const QList<SentReply> &sent) {
    QStringList lines;
    for (const SentReply &reply : sent) {
        lines << QStringLiteral("  %1 -> \"%2\" (%3)")
                     .arg(QString::fromLatin1(reply.command), reply.text, FaultName(reply.fault));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace PropertyRounds
