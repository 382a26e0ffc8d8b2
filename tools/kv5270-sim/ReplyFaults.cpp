#include "ReplyFaults.h"

#include <iterator>

namespace {

constexpr char Dc1 = 17;
// Texts an instrument gone wrong might send where a reading was due: each has a digit, a unit or
// a blank where a reading has them, and none is one.
const char *const GarbageTexts[] = {"garbage", "1.2.3 V", "1,5 V", "nan V",
                                    "12 VV",   "-",       "V",     " #?"};
// Late by up to a fifth of the time-out: within what the link waits for before it takes a reply
// as lost.
constexpr int LongestLatenessPercent = 20;

} // namespace

QString FaultName(ReplyFault fault) {
    switch (fault) {
    case ReplyFault::None:
        return QStringLiteral("none");
    case ReplyFault::Late:
        return QStringLiteral("late");
    case ReplyFault::Twice:
        return QStringLiteral("twice");
    case ReplyFault::ExtraDc1:
        return QStringLiteral("extra-dc1");
    case ReplyFault::Split:
        return QStringLiteral("split");
    case ReplyFault::Foreign:
        return QStringLiteral("foreign");
    case ReplyFault::Garbage:
        return QStringLiteral("garbage");
    }
    return QString();
}

std::optional<QList<ReplyFault>> FaultsNamed(const QString &names) {
    QList<ReplyFault> faults;
    for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int kind = int(ReplyFault::Late);
        while (kind <= int(ReplyFault::Garbage) && FaultName(ReplyFault(kind)) != name.trimmed())
            ++kind;
        if (kind > int(ReplyFault::Garbage))
            return std::nullopt;
        faults << ReplyFault(kind);
    }
    if (faults.isEmpty())
        return std::nullopt;
    return faults;
}

void ReplyFaults::SetKinds(const QList<ReplyFault> &kinds) {
    if (!kinds.isEmpty())
        m_kinds = kinds;
}

void ReplyFaults::SetSchedule(quint32 seed, int percent) {
    m_random.seed(seed);
    m_percent = qBound(0, percent, 100);
}

int ReplyFaults::Pick(int count) {
    return count > 1 ? int(m_random.bounded(count)) : 0;
}

ReplyFault ReplyFaults::Next() {
    if (!m_queued.isEmpty())
        return m_queued.takeFirst();
    if (m_percent == 0 || int(m_random.bounded(100)) >= m_percent)
        return ReplyFault::None;
    return m_kinds.at(Pick(int(m_kinds.size())));
}

QString ReplyFaults::Garbage() {
    return QLatin1String(GarbageTexts[Pick(int(std::size(GarbageTexts)))]);
}

QList<ReplyPiece> ReplyFaults::Pieces(ReplyFault fault, const QByteArray &reply,
                                      const QByteArray &stray) {
    using std::chrono::milliseconds;
    switch (fault) {
    case ReplyFault::Late:
        return {{milliseconds(m_timeoutMs + 1 +
                              Pick(qMax(1, m_timeoutMs * LongestLatenessPercent / 100))),
                 reply}};
    case ReplyFault::Twice:
        return {{milliseconds(0), reply}, {milliseconds(0), reply}};
    case ReplyFault::ExtraDc1:
        return {{milliseconds(0), reply + Dc1}};
    case ReplyFault::Split: {
        // Two to four pieces whose pauses together stay under half the time-out, so the reply
        // is still whole in time.
        const int count = qMin(2 + Pick(3), int(reply.size()));
        const int longestPause = qMax(1, m_timeoutMs / (2 * count));
        QList<ReplyPiece> pieces;
        qsizetype from = 0;
        for (int i = 0; i < count; ++i) {
            // Each piece has a byte at least, and leaves one for each piece after it.
            const qsizetype to = i + 1 == count
                                     ? reply.size()
                                     : from + 1 + Pick(int(reply.size() - from) - (count - i - 1));
            pieces.append(
                {milliseconds(i == 0 ? 0 : Pick(longestPause) + 1), reply.mid(from, to - from)});
            from = to;
        }
        return pieces;
    }
    case ReplyFault::Foreign:
        return {{milliseconds(0), stray}, {milliseconds(0), reply}};
    case ReplyFault::None:
    case ReplyFault::Garbage:
        break;
    }
    return {{milliseconds(0), reply}};
}
