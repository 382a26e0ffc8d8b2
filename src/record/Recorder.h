// Writes every reading, as it is taken, to a per-user recording: one CSV file per series and one
// per day of one-shots, each line on the disk before the next reading is taken. It also keeps
// track of which recorded lines make up the measurement list while the list is not stored, so
// that a run that ended without a normal exit can give them back at the next start.
#pragma once

#include "record/ListReadings.h"
#include "record/RecordedReading.h"
#include "record/RecordingRows.h"
#include "record/RecordingWriter.h"
#include "record/RunFacts.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class Recorder {
public:
    // How long and how much is kept: older recordings, then the oldest beyond the size, are
    // removed at start-up, except those that hold a list not stored.
    static constexpr int KeptDays = 60;
    static constexpr qint64 KeptBytes = 500LL * 1024 * 1024;

    // list: the measurement list's readings, written again when their recording was removed.
    // report is called with a status line when recording stops for the rest of the run
    // ("Recording is off: ", the reason, and whether a list not stored can still be offered
    // back) and when a removed recording was made again.
    Recorder(const QString &folder, const ListReadings &list,
             std::function<void(const QString &)> report);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // The per-user folder of recordings.
    static QString DefaultFolder();
    QString Folder() const { return m_folder; }
    bool IsOff() const { return m_off; }

    // Appends the reading, numbered on in its recording, with the run's facts beside it (a new
    // range of rows when they changed); a series' first reading opens a new file. A day's
    // one-shots recording of the early format is left as it is: the day goes on in a file
    // beside it. A recording removed since the last reading (its folder included) is made
    // again, with the list's readings, before the reading goes in.
    void Record(const RecordedReading &reading, const RunFacts &facts, bool startsSeries);

    // The measurement list was cleared, stored, or the program is ending normally: nothing of
    // the list is left to give back.
    void ListCleared();
    void ListStored();
    void NormalExit();

    // The readings of a list that a run left not stored, in list order, the first maxReadings
    // of them (the most a list holds); those that do not parse are skipped.
    QList<RecordedReading> UnstoredReadings(qsizetype maxReadings) const;
    // The user took them back into the list (they stay to be given back until stored), or
    // declined them.
    void KeepUnstored();
    void DropUnstored();

    // Removes old recordings as KeptDays and KeptBytes say, and what an earlier run's write
    // of the list's place left behind.
    void Purge(const QDateTime &now);

private:
    struct Segment {
        QString file;
        qint64 offset = 0;
    };
    struct OpenRecording {
        QString name;
        std::unique_ptr<RecordingWriter> writer;
        RecordingRows rows;
        RunFactsFile facts;
    };

    QString Path(const QString &name) const;
    QString StatePath() const;
    QList<Segment> ReadState() const;
    // Appends the readings of name's lines from byte begin to byte end (or its end), up to
    // maxReadings in all.
    void ReadSegment(const QString &name, qint64 begin, qint64 end, qsizetype maxReadings,
                     QList<RecordedReading> &readings) const;
    bool WriteState();
    // Makes the state name no list: removed, else emptied in place. The reason when it could
    // be neither, and so still names the list it named.
    QString WithdrawState() const;
    // The list the state named is no longer the list: withdrawn, or recording turns off.
    void ForgetState();
    // Opens name, or when it is no recording of the current format, the first free name after
    // it ("name-2.csv", ...).
    OpenRecording *Open(const QString &name, bool series);
    QString NewSeriesName(const QDateTime &time) const;
    // Writes the list's readings into a recording made again, which the list now begins in.
    bool WriteListAgain(OpenRecording &recording);
    bool WriteLine(OpenRecording &recording, const QByteArray &bytes);
    // Waits for the disk to hold the last line written to either recording; the reason when
    // it could not.
    QString FinishSync();
    void CloseAll();
    void TurnOff(const QString &reason);

    QString m_folder;
    const ListReadings &m_list;
    std::function<void(const QString &)> m_report;
    bool m_off = false;
    OpenRecording m_series;
    OpenRecording m_oneShots;
    // Where the list's lines begin in each recording, in list order; the list's lines in a
    // segment run to the next segment of the same file, or to its end.
    QList<Segment> m_segments;
    bool m_listStored = false;
};
