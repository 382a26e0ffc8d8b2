#include "acquisition/Acquisition.h"

#include "acquisition/ListTitle.h"
#include "common/NumberText.h"
#include "common/ThresholdMark.h"
#include "link/LineErrors.h"

#include <QTimer>

namespace {

const QString EraseCurrentSet = QStringLiteral("This action cause the erasing of the current set.");
const QString OneShotTitle = QStringLiteral("One-shot acquisition");
const QChar Tab(9);

// Resets a flag when leaving its scope, whichever way the scope is left.
class TickGuard {
public:
    explicit TickGuard(bool &running)
        : m_running(running) {
        m_running = true;
    }
    ~TickGuard() { m_running = false; }
    TickGuard(const TickGuard &) = delete;
    TickGuard &operator=(const TickGuard &) = delete;

private:
    bool &m_running;
};

} // namespace

Acquisition::Acquisition(AcquisitionView &view, StatusSink &status, WindowServices &window,
                         Protocol &protocol, RS232 &serial, ReadingInterpreter &reading,
                         EntryValidation &validation, Prompts &prompts, const DdeState &dde,
                         AcquisitionState &state)
    : m_view(view)
    , m_status(status)
    , m_window(window)
    , m_protocol(protocol)
    , m_serial(serial)
    , m_reading(reading)
    , m_validation(validation)
    , m_prompts(prompts)
    , m_dde(dde)
    , m_state(state) {
    // Each tick restarts the timer with the time left to its slot: a coarse timer may stray by
    // 5% of the interval, and a repeating one would carry every late tick into the next.
    m_view.TimerAcq().setTimerType(Qt::PreciseTimer);
    m_view.TimerAcq().setSingleShot(true);
}

void Acquisition::BoutonRunClick() {
    if (!m_view.OneShotChecked())
        StartStopSeries();
    else
        OneShotMeasure();
}

void Acquisition::StartStopSeries() {
    if (m_state.AcqRunning == -1) {
        StopSeries();
        return;
    }
    m_status.ClearStatus();
    if (m_protocol.OpenAndDetect() != 1)
        return;

    const auto giveUp = [this](EntryBox box) {
        m_serial.CloseComPort();
        m_status.ShowReady();
        m_view.FocusEntry(box);
    };
    if (m_validation.ValidateCount() != -1) {
        giveUp(EntryBox::Count);
        return;
    }
    if (m_validation.ValidateDelay() != -1) {
        giveUp(EntryBox::Delay);
        return;
    }
    // The thresholds are captured below; a box that gives none stops the start here, before
    // the list is put at stake or anything is locked.
    const QString maxText = m_view.EntryText(EntryBox::Max);
    if (m_validation.CheckNumeric(maxText) != 1) {
        giveUp(EntryBox::Max);
        return;
    }
    const QString minText = m_view.EntryText(EntryBox::Min);
    if (m_validation.CheckNumeric(minText) != 1) {
        giveUp(EntryBox::Min);
        return;
    }

    if (m_view.ListCount() >= 1 &&
        m_prompts.MessageBox(PromptIcon::Warning, PromptButtons::OkCancel,
                             QStringLiteral("Starting measurements"),
                             EraseCurrentSet) == PromptAnswer::Cancel) {
        m_state.AcqRunning = 0;
        m_status.ShowReady();
        m_serial.CloseComPort();
        return;
    }

    m_state.AcqRunning = -1;
    m_window.LockMainControls();
    m_view.SetRunCaption(QStringLiteral("Stop measures"));
    m_status.ShowStatus(QStringLiteral("Acquisition in progress.."));
    m_state.MeasureIndex = 0;

    // Both texts passed CheckNumeric, which accepts only texts that fit single precision.
    m_state.ThresholdMax = *TextToSingle(maxText);
    m_state.ThresholdMin = *TextToSingle(minText);

    m_view.TimerAcq().stop();
    m_view.TimerAcq().setInterval(std::chrono::seconds(m_state.DelaySeconds));
    AcquisitionTick();
}

void Acquisition::AcquisitionTick() {
    if (m_state.AcqRunning != -1 || m_tickRunning)
        return;
    const TickGuard guard(m_tickRunning);
    const Clock::time_point tickStart = Clock::now();

    // From the second reading on, the next slot is booked before this one is read, so that a
    // slow reply does not delay it; a tick that falls due while this one waits in a message box
    // finds the guard and is dropped.
    if (m_state.MeasureIndex >= 1)
        ScheduleSlot(++m_slot + 1);

    QString reading;
    if (m_protocol.QueryMeasure(reading) != 1) {
        ReportLostConnection();
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                             QStringLiteral("Delay between two successive measures"),
                             QStringLiteral("Check whether the value isn't too low."));
        StopSeries();
        return;
    }
    --m_state.RemainingCount;
    ++m_state.MeasureIndex;

    const QString valueText = m_reading.ReadingValueText(reading);
    QString mark;
    if (const std::optional<double> shown = ReadingInterpreter::ListedValue(reading, valueText))
        mark = ThresholdMark(*shown);

    if (m_state.MeasureIndex == 1) {
        // The series' time runs from the moment its first reading was asked for.
        m_pacing = SeriesPacing(tickStart, std::chrono::seconds(m_state.DelaySeconds),
                                LateSlots::RunAtOnce);
        m_slot = 0;
        ScheduleSlot(1);
        SetListTitle(m_reading.CurrentUnit, true);
        m_view.ClearList();
        m_state.ListNotSaved = -1;
    }

    const qint64 elapsed = qint64(m_state.DelaySeconds) * (m_state.MeasureIndex - 1);
    AppendReading(m_state.MeasureIndex == 1 ? TakenReading::Kind::SeriesFirst
                                            : TakenReading::Kind::SeriesNext,
                  reading, valueText + Tab + QString::number(elapsed) + mark, mark);
    ReportNotAReading(reading);

    if (!mark.isEmpty() && m_view.ActionIndex() == 1) {
        m_view.TimerAcq().stop();
        m_window.Beep();
        const PromptAnswer answer = m_prompts.MessageBox(
            PromptIcon::Warning, PromptButtons::OkCancel, QStringLiteral("Measurements thresholds"),
            QStringLiteral("Minimum or maximum value overflow."));
        if (answer == PromptAnswer::Cancel) {
            StopSeries();
            return;
        }
        // The series may have been ended while the question was open (the program closing).
        if (m_state.AcqRunning != -1)
            return;
        // A full interval passes before the next reading: the pace starts again from here.
        m_pacing = SeriesPacing(Clock::now(), std::chrono::seconds(m_state.DelaySeconds),
                                LateSlots::RunAtOnce);
        m_slot = 0;
        ScheduleSlot(1);
    }

    if (m_state.RemainingCount <= 0)
        StopSeries();
}

void Acquisition::StopSeries() {
    m_view.TimerAcq().stop();
    m_state.AcqRunning = 0;
    m_view.SetRunCaption(QStringLiteral("Start measures"));
    m_window.UnlockMainControls();
    m_status.ShowStatus(QStringLiteral("Acquisition is over"));
    m_status.ShowReady();
    m_serial.CloseComPort();
}

std::optional<TakenReading> Acquisition::OneShotMeasure() {
    m_status.ClearStatus();
    // One more line would need a sequence number beyond 16 bits: nothing is measured and the
    // port is left alone, so a running series keeps it.
    if (m_view.ListCount() >= MaxListLines) {
        if (m_dde.DdeActive == -1)
            m_window.SetDdeReply(QStringLiteral("ERR 02"));
        else
            m_prompts.MessageBox(PromptIcon::Warning, PromptButtons::Ok, OneShotTitle,
                                 QStringLiteral("The measurement list is full (32767 lines): "
                                                "store it, then delete the current set to "
                                                "take new measurements."));
        m_status.ShowReady();
        return std::nullopt;
    }
    if (m_protocol.OpenAndDetect() != 1) {
        if (m_dde.DdeActive == -1)
            m_window.SetDdeReply(QStringLiteral("ERR 02"));
        return std::nullopt;
    }
    m_window.LockMainControls();
    m_status.ShowStatus(QStringLiteral("Acquisition in progress.."));

    QString reading;
    std::optional<TakenReading> taken;
    if (m_protocol.QueryMeasure(reading) == 1) {
        const QString valueText = m_reading.ReadingValueText(reading);
        SetListTitle(m_reading.CurrentUnit, false);
        m_state.ListNotSaved = -1;
        taken = AppendReading(TakenReading::Kind::OneShot, reading,
                              valueText + Tab + QString::number(m_view.ListCount() + 1), {});
        m_window.SetDdeReply(valueText);
        ReportNotAReading(reading);
    } else {
        ReportLostConnection();
        if (m_dde.DdeActive == -1)
            m_window.SetDdeReply(QStringLiteral("ERR 02"));
    }
    StopSeries();
    m_view.SetRunCaption(QStringLiteral("Start one measure"));
    return taken;
}

QString Acquisition::ThresholdMark(double value) const {
    const auto threshold = [](bool on, float limit) {
        return on ? std::optional<double>(limit) : std::nullopt;
    };
    return MarkAgainstThresholds(value,
                                 threshold(m_view.MaxThresholdChecked(), m_state.ThresholdMax),
                                 threshold(m_view.MinThresholdChecked(), m_state.ThresholdMin));
}

void Acquisition::OneShootOptionClick() {
    if (!m_view.OneShotChecked()) {
        m_view.SetRunCaption(QStringLiteral("Start measures"));
        m_window.SetDdeReply(QStringLiteral("BUSY"));
        return;
    }
    if (IsSeriesListTitle(m_view.ListTitle())) {
        if (m_view.ListCount() >= 1) {
            if (m_prompts.MessageBox(PromptIcon::Warning, PromptButtons::OkCancel, OneShotTitle,
                                     EraseCurrentSet) == PromptAnswer::Cancel) {
                // Unchecking runs this handler again for series mode.
                m_view.SetOneShotChecked(false);
                return;
            }
            m_view.ClearList();
        }
        m_view.SetListTitle(EmptyListTitle());
    } else if (m_view.ListCount() >= 1 &&
               m_prompts.MessageBox(PromptIcon::Question, PromptButtons::YesNo, OneShotTitle,
                                    QStringLiteral("Do you wish to delete the current set ?")) ==
                   PromptAnswer::Yes) {
        m_view.ClearList();
        m_view.SetListTitle(EmptyListTitle());
    }
    m_window.SetDdeReply(QStringLiteral("READY"));
    m_view.SetRunCaption(QStringLiteral("Start one measure"));
}

void Acquisition::ReportLostConnection() {
    // A line error ends a reading without a message; when the line itself is gone (adapter
    // unplugged, far end closed), the closing lines must not read as if all went well.
    if (m_protocol.LastLineErrors & LineErrorIo)
        m_status.ShowFailure(QStringLiteral("Connection to the instrument lost"));
}

void Acquisition::ReportNotAReading(const QString &reading) {
    // The list keeps its value text; the status area says that no measurement stands behind it.
    if (ReadingInterpreter::FormOf(reading) == ReadingForm::NotAReading)
        m_status.ShowFailure(NotAReadingLine(reading));
}

void Acquisition::ScheduleSlot(int slot) {
    const Clock::time_point due = m_pacing.Due(slot);
    const auto left = std::chrono::round<std::chrono::milliseconds>(due - Clock::now());
    m_view.TimerAcq().start(std::max(left, std::chrono::milliseconds(0)));
}

void Acquisition::SetListTitle(const QString &unit, bool series) {
    m_view.SetListTitle(MeasurementListTitle(unit, series));
}

TakenReading Acquisition::AppendReading(TakenReading::Kind kind, const QString &reading,
                                        const QString &line, const QString &mark) {
    const TakenReading taken = {.kind = kind,
                                .reading = reading,
                                .listLine = line,
                                .mark = mark,
                                .unit = m_reading.CurrentUnit};
    m_view.AppendListLine(line);
    for (ReadingObserver *observer : std::as_const(m_observers))
        observer->ReadingTaken(taken);
    return taken;
}
