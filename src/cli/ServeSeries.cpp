#include "cli/ServeSeries.h"

#include "cli/HeldInstrument.h"

#include <algorithm>
#include <chrono>
#include <limits>

ServeSeries::ServeSeries(HeldInstrument &instrument, QObject *parent)
    : SeriesControl(parent)
    , m_instrument(instrument) {
    // The default coarse timer may stray by 5% of the interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ServeSeries::Tick);
}

void ServeSeries::Start(double intervalSeconds, uint count) {
    const auto interval = std::chrono::duration_cast<SeriesPacing::Clock::duration>(
        std::chrono::duration<double>(intervalSeconds));
    m_pacing = SeriesPacing(SeriesPacing::Clock::now(), interval, LateSlots::Skip);
    m_interval = intervalSeconds;
    m_backToBack = interval == SeriesPacing::Clock::duration::zero();
    m_count = count;
    m_taken = 0;
    m_slot = 0;
    m_skipped = 0;
    m_running = true;
    emit Started(intervalSeconds, count);
    // The first reading from the event loop: the client's call has its reply first.
    m_timer.start(0);
}

void ServeSeries::Stop() {
    if (m_running)
        End(QStringLiteral("stopped"));
}

void ServeSeries::Tick() {
    if (!m_running)
        return;
    // A wait longer than a timer can take comes back early.
    if (!m_backToBack && SeriesPacing::Clock::now() < m_pacing.Due(m_slot)) {
        ScheduleNext();
        return;
    }
    m_slot =
        m_backToBack ? m_slot : m_pacing.SlotToTake(m_slot, SeriesPacing::Clock::now(), m_skipped);
    ++m_slot;
    // Counted before it is told: whoever hears of it may stop the series.
    ++m_taken;
    TakenReading taken;
    if (const ClientSessionOutcome outcome = m_instrument.Take(true, taken);
        outcome != ClientSessionOutcome::Done) {
        --m_taken;
        End(QStringLiteral("failed"), m_instrument.Describe(outcome));
        return;
    }
    if (!m_running)
        return;
    if (m_count != 0 && m_taken >= m_count) {
        End(QStringLiteral("done"));
        return;
    }
    ScheduleNext();
}

std::optional<double> ServeSeries::Due() const {
    if (m_backToBack)
        return std::nullopt;
    return double(m_slot - 1) * m_interval;
}

void ServeSeries::ScheduleNext() {
    if (m_backToBack) {
        m_timer.start(0);
        return;
    }
    // Rounded up, so that the tick never comes before its slot is due.
    const auto left = m_pacing.Due(m_slot) - SeriesPacing::Clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    m_timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

void ServeSeries::End(const QString &reason, const QString &message) {
    m_timer.stop();
    m_running = false;
    emit Ended(m_taken, reason, message);
}
