// One-shot and timed-series measurements into the main window's measurement list, threshold
// marks and the stop-on-threshold question. A series holds the port from its start to its end
// and keeps its nominal pace: reading k is due k delays after the first one went out.
#pragma once

#include "acquisition/AcquisitionState.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/EntryValidation.h"
#include "acquisition/ReadingObserver.h"
#include "common/Prompts.h"
#include "common/SeriesPacing.h"
#include "common/StatusSink.h"
#include "common/WindowServices.h"
#include "link/DdeState.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "link/Reading.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class Acquisition {
public:
    Acquisition(AcquisitionView &view, StatusSink &status, WindowServices &window,
                Protocol &protocol, RS232 &serial, ReadingInterpreter &reading,
                EntryValidation &validation, Prompts &prompts, const DdeState &dde,
                AcquisitionState &state);

    // The list's line numbers are 16-bit: a one-shot adds nothing past this many lines.
    static constexpr int MaxListLines = 32767;

    // Click of BoutonRun: a series start or stop in series mode, else a one-shot.
    void BoutonRunClick();
    // Starts a series, or stops the running one.
    void StartStopSeries();
    // Ends a series and every one-shot: timer off, controls back, port closed.
    void StopSeries();
    // One measurement of a series; TimerAcq's event. A tick that falls due while an earlier
    // one is still running (its message box open) is dropped.
    void AcquisitionTick();
    // One measurement appended to the list with its sequence number; also for DDE clients.
    // Returns the reading put into the list, none when nothing was.
    std::optional<TakenReading> OneShotMeasure();
    // " +" at or above the maximum, " -" at or below the minimum (enabled ones only), else "".
    QString ThresholdMark(double value) const;
    // Click of OneShootOption, after the box changed state.
    void OneShootOptionClick();
    // Told of each reading once it is in the list, after the observers added before it; none
    // by default.
    void AddReadingObserver(ReadingObserver &observer) { m_observers.append(&observer); }

private:
    using Clock = SeriesPacing::Clock;

    // After a failed reading: a status line when the connection itself was lost.
    void ReportLostConnection();
    // After a reading went into the list: a status line when the reply was no reading.
    void ReportNotAReading(const QString &reading);
    void ScheduleSlot(int slot);
    void SetListTitle(const QString &unit, bool series);
    TakenReading AppendReading(TakenReading::Kind kind, const QString &reading, const QString &line,
                               const QString &mark);

    AcquisitionView &m_view;
    StatusSink &m_status;
    WindowServices &m_window;
    Protocol &m_protocol;
    RS232 &m_serial;
    ReadingInterpreter &m_reading;
    EntryValidation &m_validation;
    Prompts &m_prompts;
    const DdeState &m_dde;
    AcquisitionState &m_state;
    QList<ReadingObserver *> m_observers;

    // Pace of the running series (late slots run at once); m_slot is the slot of the tick under
    // way.
    SeriesPacing m_pacing;
    int m_slot = 0;
    bool m_tickRunning = false;
};
