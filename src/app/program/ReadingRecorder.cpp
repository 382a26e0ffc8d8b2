/*
 * Passes each taken reading to the recorder, with the run's facts, and to the list's readings.
 * Series readings are timed from the series' first reading, and one-shots from their own clock
 * time. At start-up, OfferUnstored reads back the recorder's unstored readings, up to the list's
 * line limit, and asks once. No drops them; Yes puts them back into the window's list, the list's
 * readings and the interpreter's unit, and marks the list not saved.
 */
#include "app/program/ReadingRecorder.h"

#include "acquisition/Acquisition.h"
#include "acquisition/ListTitle.h"
#include "common/Prompts.h"
#include "link/Reading.h"

#include <QLocale>

namespace {

const QString RecoveryTitle = QStringLiteral("Recovering measurements");

// Adds the box's state to a threshold: true and "3.5" give "3.5 (on)".
QString CheckedValue(bool checked, const QString &text) {
    return text + (checked ? QStringLiteral(" (on)") : QStringLiteral(" (off)"));
}

// Called only with a non-empty list, which first() and last() need.
QString RecoveryQuestion(const QList<RecordedReading> &readings) {
    const QLocale locale;
    const QString first = locale.toString(readings.first().time, QLocale::ShortFormat);
    const QString last = locale.toString(readings.last().time, QLocale::ShortFormat);
    const QString what = readings.size() == 1 ? QStringLiteral("1 measurement, taken ") + first
                                              : QString::number(readings.size()) +
                                                    QStringLiteral(" measurements, taken from ") +
                                                    first + QStringLiteral(" to ") + last;
    return QStringLiteral("The program ended without a normal exit while the list held ") + what +
           QStringLiteral(", not stored.") + QLatin1Char('\r') +
           QStringLiteral("Do you wish to put them back into the list ?");
}

} // namespace

ReadingRecorder::ReadingRecorder(Recorder &recorder, ListReadings &list, AcquisitionView &view,
                                 const SeriesSettingsView &settings, const Protocol &protocol,
                                 const AcquisitionState &state)
    : m_recorder(recorder)
    , m_list(list)
    , m_view(view)
    , m_settings(settings)
    , m_protocol(protocol)
    , m_state(state) {}

// m_seriesStart is reset only by a SeriesFirst reading, and later readings of the series count
// their seconds from it on the steady clock. A reading taken 2.5 s after the first gives 2.5. A
// one-shot takes its seconds from OneShotSeconds on its wall-clock time instead.
void ReadingRecorder::ReadingTaken(const TakenReading &taken) {
    const bool series = taken.kind != TakenReading::Kind::OneShot;
    if (taken.kind == TakenReading::Kind::SeriesFirst)
        m_seriesStart = taken.steadyTime;
    const double seconds =
        series ? std::chrono::duration<double>(taken.steadyTime - m_seriesStart).count()
               : OneShotSeconds(taken.time);
    const RecordedReading reading =
        MakeRecordedReading(taken.reading, taken.listLine, taken.mark, series, seconds, taken.time);
    m_recorder.Record(reading, Facts(series), taken.kind == TakenReading::Kind::SeriesFirst);
    m_list.Append(reading);
}

void ReadingRecorder::ListCleared() {
    m_recorder.ListCleared();
    m_list.Clear();
}

// Port and instrument go with every reading, and a series adds its settings. The count is
// RemainingCount plus MeasureIndex, so 7 and 3 give "10". An action index other than 0 or 1 gives
// an empty text.
RunFacts ReadingRecorder::Facts(bool series) const {
    RunFacts facts = {{QStringLiteral("port"), m_protocol.Port()},
                      {QStringLiteral("instrument"), m_protocol.IdentityReply}};
    if (!series)
        return facts;
    const SeriesSettings settings = m_settings.Settings();
    const int action = settings.actionIndex;
    facts +=
        {{QStringLiteral("count"), QString::number(m_state.RemainingCount + m_state.MeasureIndex)},
         {QStringLiteral("delay s"), QString::number(m_state.DelaySeconds)},
         {QStringLiteral("maximum"),
          CheckedValue(settings.maxChecked, QString::number(m_state.ThresholdMax))},
         {QStringLiteral("minimum"),
          CheckedValue(settings.minChecked, QString::number(m_state.ThresholdMin))},
         {QStringLiteral("action"), action == 0   ? QStringLiteral("To mark")
                                    : action == 1 ? QStringLiteral("To stop")
                                                  : QString()}};
    return facts;
}

void ReadingRecorder::OfferUnstored(Prompts &prompts, ReadingInterpreter &interpreter,
                                    AcquisitionState &state) {
    const QList<RecordedReading> readings = m_recorder.UnstoredReadings(Acquisition::MaxListLines);
    // With nothing to offer, the recorder's unstored record is dropped without a question.
    if (readings.isEmpty()) {
        m_recorder.DropUnstored();
        return;
    }
    if (prompts.MessageBox(PromptIcon::Question, PromptButtons::YesNo, RecoveryTitle,
                           RecoveryQuestion(readings)) != PromptAnswer::Yes) {
        m_recorder.DropUnstored();
        return;
    }
    // The last reading with a non-empty unit sets the interpreter's unit.
    for (const RecordedReading &reading : std::as_const(readings)) {
        m_view.AppendListLine(reading.listLine);
        m_list.Append(reading);
        if (!reading.unit.isEmpty())
            interpreter.CurrentUnit = reading.unit;
    }
    // The title says what the list holds, as the acquisition would have left it.
    if (!interpreter.CurrentUnit.isEmpty()) {
        m_view.SetListTitle(MeasurementListTitle(interpreter.CurrentUnit, readings.last().series));
    }
    // Marks the list not saved, as after a run, so it must be stored again. The recorder is told
    // to keep these readings rather than drop them.
    state.ListNotSaved = -1;
    m_recorder.KeepUnstored();
}
