/*
 * Counts the readings of a run and keeps per-unit statistics, then joins the counts and each
 * unit's minimum, maximum and mean into one line.
 */
#include "cli/RunSummary.h"

#include <algorithm>

namespace {

QString Counted(qint64 count, const QString &one, const QString &many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace

void RunSummary::Add(const RecordedReading &reading) {
    ++m_readings;
    // Overloads and replies that are no reading are counted but add nothing to any unit's
    // statistics.
    if (!reading.value)
        return;
    // A linear search by unit; a new unit goes to the end, so Text lists the units in the order
    // they first came.
    auto unit = std::find_if(m_units.begin(), m_units.end(),
                             [&](const auto &entry) { return entry.first == reading.unit; });
    if (unit == m_units.end()) {
        m_units.append({reading.unit, ReadingStatistics()});
        unit = std::prev(m_units.end());
    }
    unit->second.Add(reading.value, 0);
}

QString RunSummary::Text() const {
    QString text = Counted(m_readings, QStringLiteral("reading"), QStringLiteral("readings")) +
                   QStringLiteral(", %1 failed, ").arg(m_failed) +
                   Counted(m_missed, QStringLiteral("missed slot"), QStringLiteral("missed slots"));
    if (m_published)
        text += QStringLiteral(", %1 published").arg(*m_published);
    for (const auto &[unit, statistics] : m_units) {
        // The extremes with the readings' own digits, the mean to six.
        text += QStringLiteral("; %1: minimum %2, maximum %3, mean %4")
                    .arg(unit.isEmpty() ? QStringLiteral("no unit") : unit,
                         QString::number(statistics.Minimum(), 'g', 15),
                         QString::number(statistics.Maximum(), 'g', 15),
                         QString::number(statistics.Mean(), 'g', 6));
    }
    return text;
}
