// The timed series that clients of `serve` start and stop: readings at a nominal pace (reading k
// is due k intervals after the first) on the held instrument, taking turns with the clients'
// commands; a slot passed while the service was held up is skipped, as a log skips it.
#pragma once

#include "common/SeriesPacing.h"
#include "dde/SeriesControl.h"

#include <QTimer>

#include <optional>

class HeldInstrument;

class ServeSeries : public SeriesControl {
    Q_OBJECT
public:
    explicit ServeSeries(HeldInstrument &instrument, QObject *parent = nullptr);

    void Start(double intervalSeconds, uint count) override;
    void Stop() override;
    bool Running() const override { return m_running; }
    // Slots of the last series skipped while the service was held up.
    qint64 Skipped() const { return m_skipped; }
    // When the reading last taken was due, in seconds since the series began; none back to
    // back.
    std::optional<double> Due() const;

private:
    void Tick();
    void ScheduleNext();
    void End(const QString &reason, const QString &message = QString());

    HeldInstrument &m_instrument;
    QTimer m_timer;
    SeriesPacing m_pacing;
    double m_interval = 0;
    bool m_backToBack = false;
    bool m_running = false;
    uint m_count = 0;
    uint m_taken = 0;
    qint64 m_slot = 0;
    qint64 m_skipped = 0;
};
