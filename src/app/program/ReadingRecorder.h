// Connects the acquisition to the recorder: each reading taken goes, as it is taken, to its
// recording and to the list's readings that the plot and the export read; a cleared list is
// cleared there too. It also offers, at start-up, the list that a run left not stored.
#pragma once

#include "acquisition/AcquisitionState.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/ReadingObserver.h"
#include "common/SeriesSettings.h"
#include "link/Protocol.h"
#include "record/ListReadings.h"
#include "record/Recorder.h"

#include <chrono>

class Prompts;
class ReadingInterpreter;

class ReadingRecorder : public ReadingObserver {
public:
    // settings: where a series' facts beside its recording take their check boxes and action
    // from.
    ReadingRecorder(Recorder &recorder, ListReadings &list, AcquisitionView &view,
                    const SeriesSettingsView &settings, const Protocol &protocol,
                    const AcquisitionState &state);

    void ReadingTaken(const TakenReading &taken) override;
    void ListCleared();

    // Asks whether the readings that a run left not stored go back into the list; Yes puts
    // them there (not stored), No forgets them. Nothing is asked when there are none.
    void OfferUnstored(Prompts &prompts, ReadingInterpreter &interpreter, AcquisitionState &state);

private:
    RunFacts Facts(bool series) const;

    Recorder &m_recorder;
    ListReadings &m_list;
    AcquisitionView &m_view;
    const SeriesSettingsView &m_settings;
    const Protocol &m_protocol;
    const AcquisitionState &m_state;
    // When the running series' first reading was taken.
    std::chrono::steady_clock::time_point m_seriesStart;
};
