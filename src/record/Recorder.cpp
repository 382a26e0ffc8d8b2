#include "record/Recorder.h"

#include "common/LineSplitter.h"
#include "common/PlainFile.h"
#include "common/TextFile.h"
#include "record/CsvText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

const QString SeriesPrefix = QStringLiteral("series-");
const QString OneShotsPrefix = QStringLiteral("one-shots-");
const QString Extension = QStringLiteral(".csv");
const QString StateName = QStringLiteral("unstored-list");
// A list of the most lines the window holds, each in a recording of its own, has its place in
// about 2 MB.
constexpr qint64 MaxStateBytes = 4 << 20;
constexpr qint64 ReadPieceBytes = 1 << 20;

bool IsRecordingName(const QString &name) {
    return (name.startsWith(SeriesPrefix) || name.startsWith(OneShotsPrefix)) &&
           name.endsWith(Extension) && !name.contains(QLatin1Char('/'));
}

// The day's one-shots go to its own recording, or to one beside it ("-2", ...).
bool IsOfDay(const QString &name, const QString &day) {
    return name == day + Extension ||
           (name.startsWith(day + QLatin1Char('-')) && name.endsWith(Extension));
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Recorder::Recorder(const QString &folder, const ListReadings &list,
                   std::function<void(const QString &)> report)
    : m_folder(folder)
    , m_list(list)
    , m_report(std::move(report)) {}

Recorder::~Recorder() {
    CloseAll();
}

QString Recorder::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/recordings");
}

QString Recorder::Path(const QString &name) const {
    return m_folder + QLatin1Char('/') + name;
}

QString Recorder::StatePath() const {
    return Path(StateName);
}

void Recorder::Record(const RecordedReading &taken, const RunFacts &facts, bool startsSeries) {
    if (m_off)
        return;
    OpenRecording &current = taken.series ? m_series : m_oneShots;
    QString name = current.name;
    if (!taken.series) {
        const QString day = OneShotsPrefix + taken.time.date().toString(Qt::ISODate);
        if (!current.writer || !IsOfDay(current.name, day))
            name = day + Extension;
    } else if (startsSeries || !current.writer) {
        name = NewSeriesName(taken.time);
    }
    const bool isOpen = current.writer && current.name == name;
    // Noticed before writing, so that the list goes into the recording made again.
    const bool gone = isOpen && current.writer->Whereabouts() != RecordingWriter::Presence::Here;
    OpenRecording *recording = isOpen && !gone ? &current : Open(name, taken.series);
    if (!recording)
        return;
    // The facts of the rows are beside them before the rows are.
    if (!recording->facts.Note(recording->rows.Next(), facts)) {
        TurnOff(recording->facts.ErrorString());
        return;
    }

    if (gone) {
        if (!WriteListAgain(*recording))
            return;
    } else {
        // The list's place in the recordings is on the disk before the reading it leads to.
        const bool newSegment = m_segments.isEmpty() || m_segments.last().file != recording->name;
        if (newSegment)
            m_segments.append({recording->name, recording->writer->Size()});
        if (newSegment || m_listStored) {
            m_listStored = false;
            if (!WriteState())
                return;
        }
    }
    RecordedReading reading = taken;
    WriteLine(*recording, recording->rows.Row(reading));
}

bool Recorder::WriteListAgain(OpenRecording &recording) {
    // The list's earlier lines went with the removed file; the list now begins here. Lines
    // first, then their place: a crash in between leaves at worst the place of before.
    m_segments = {{recording.name, recording.writer->Size()}};
    QList<RecordedReading> listed = m_list.Readings();
    const QByteArray lines = recording.rows.Rows(listed);
    if (!lines.isEmpty() && !WriteLine(recording, lines))
        return false;
    m_listStored = false;
    if (!WriteState())
        return false;
    if (m_report)
        m_report(QStringLiteral("Recording made again after its removal"));
    return true;
}

Recorder::OpenRecording *Recorder::Open(const QString &name, bool series) {
    OpenRecording &recording = series ? m_series : m_oneShots;
    if (const QString failed = FinishSync(); !failed.isEmpty()) {
        TurnOff(failed);
        return nullptr;
    }
    recording.facts.Close();
    recording = OpenRecording();
    if (!QDir().mkpath(m_folder)) {
        TurnOff(QStringLiteral("cannot make the folder ") + m_folder);
        return nullptr;
    }
    const QString stem = name.chopped(Extension.size());
    QString chosen = name;
    auto writer = std::make_unique<RecordingWriter>();
    for (int n = 2;; ++n) {
        if (writer->Open(Path(chosen), chosen) != RecordingWriter::Opened::Open) {
            TurnOff(writer->ErrorString());
            return nullptr;
        }
        // A recording of the early format (or a file that is none) is left as it is: rows of
        // other columns in it would make it no one table.
        const RecordingResume &resumed = writer->Resumed();
        if (resumed.formatKnown && resumed.format == RecordingFormat::Current)
            break;
        writer->Close();
        chosen = stem + QLatin1Char('-') + QString::number(n) + Extension;
    }
    // A new file gets its header row; a line cut short by a crash is ended, so that it stays
    // one unreadable line and the next reading starts a line of its own.
    if (!writer->Resume()) {
        TurnOff(writer->ErrorString());
        return nullptr;
    }
    recording.name = chosen;
    recording.rows = RecordingRows(writer->Resumed());
    // Facts left beside a file without rows (one removed and made again) tell of no row here.
    recording.facts.Open(Path(chosen), writer->Resumed().lastSequence == 0);
    recording.writer = std::move(writer);
    return &recording;
}

QString Recorder::NewSeriesName(const QDateTime &time) const {
    const QString stem = SeriesPrefix + time.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = stem + Extension;
    for (int n = 2; QFileInfo::exists(Path(name)); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + Extension;
    return name;
}

bool Recorder::WriteLine(OpenRecording &recording, const QByteArray &bytes) {
    // In the system's hands at once, so that the program's own end loses nothing; on the disk
    // before the next line, whichever recording takes it, so that a power cut loses at most
    // the reading under way.
    QString failed = FinishSync();
    if (failed.isEmpty() && !recording.writer->Append(bytes))
        failed = recording.writer->ErrorString();
    if (!failed.isEmpty()) {
        TurnOff(failed);
        return false;
    }
    return true;
}

QString Recorder::FinishSync() {
    for (const OpenRecording *recording : {&m_series, &m_oneShots}) {
        if (recording->writer && !recording->writer->Finish())
            return recording->writer->ErrorString();
    }
    return QString();
}

void Recorder::CloseAll() {
    FinishSync();
    // Their open ranges end at their last rows; a range left open reads alike, to the file's end.
    m_series.facts.Close();
    m_oneShots.facts.Close();
    m_series = OpenRecording();
    m_oneShots = OpenRecording();
}

void Recorder::TurnOff(const QString &reason) {
    m_off = true;
    CloseAll();
    // The list goes on without its place being kept: what the state names would be another
    // list than the one on screen, so it names none from here on.
    m_segments.clear();
    const bool withdrawn = WithdrawState().isEmpty();
    if (m_report)
        m_report(QStringLiteral("Recording is off: ") + reason +
                 (withdrawn ? QStringLiteral("; a list not stored will not be offered back")
                            : QStringLiteral("; the list offered back at the next start may "
                                             "not be this one")));
}

bool Recorder::WriteState() {
    TextFileWriter state(StatePath());
    bool written = state.Open();
    if (written) {
        for (const Segment &segment : std::as_const(m_segments))
            state.WriteLine(segment.file + QLatin1Char('\t') + QString::number(segment.offset));
        written = state.Commit();
    }
    if (!written) {
        TurnOff(state.ErrorString());
        return false;
    }
    return true;
}

QString Recorder::WithdrawState() const {
    const QByteArray path = QFile::encodeName(StatePath());
    if (::unlink(path.constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return QString();
    const QString failed = ErrorText(errno);
    // A folder that no longer lets the state go may still let it be emptied, and an empty
    // state names no list. Anything but a plain file under its name names none either.
    if (!IsPlainFileName(StatePath()))
        return QString();
    QFile state(StatePath());
    if (!OpenPlainFile(state, QIODevice::WriteOnly).isEmpty() || ::fsync(state.handle()) != 0)
        return failed;
    return QString();
}

void Recorder::ForgetState() {
    if (const QString failed = WithdrawState(); !failed.isEmpty() && !m_off)
        TurnOff(failed);
}

QList<Recorder::Segment> Recorder::ReadState() const {
    QList<Segment> segments;
    // A state larger than any list's place is no state of this program: nothing to give back.
    const std::optional<QByteArray> state = ReadSmallFile(StatePath(), MaxStateBytes);
    if (!state)
        return segments;
    for (const QByteArray &line : state->split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('\t');
        bool ok = false;
        const qint64 offset = parts.size() == 2 ? parts.at(1).toLongLong(&ok) : -1;
        const QString name = QString::fromUtf8(parts.at(0));
        if (ok && offset >= 0 && IsRecordingName(name))
            segments.append({name, offset});
    }
    return segments;
}

void Recorder::ListCleared() {
    m_segments.clear();
    m_listStored = false;
    ForgetState();
}

void Recorder::ListStored() {
    m_listStored = true;
    ForgetState();
}

void Recorder::NormalExit() {
    CloseAll();
    m_segments.clear();
    // The program ends: a state left in place names the list it ended with, nothing else.
    WithdrawState();
}

QList<RecordedReading> Recorder::UnstoredReadings(qsizetype maxReadings) const {
    const QList<Segment> segments = ReadState();
    QList<RecordedReading> readings;
    for (qsizetype i = 0; i < segments.size() && readings.size() < maxReadings; ++i) {
        const Segment &segment = segments.at(i);
        qint64 end = std::numeric_limits<qint64>::max();
        for (qsizetype j = i + 1; j < segments.size(); ++j) {
            if (segments.at(j).file == segment.file) {
                end = segments.at(j).offset;
                break;
            }
        }
        ReadSegment(segment.file, segment.offset, end, maxReadings, readings);
    }
    return readings;
}

void Recorder::ReadSegment(const QString &name, qint64 begin, qint64 end, qsizetype maxReadings,
                           QList<RecordedReading> &readings) const {
    QFile file(Path(name));
    if (!OpenForReading(file) || begin >= end || !file.seek(begin))
        return;
    const bool series = name.startsWith(SeriesPrefix);
    RecordedReading reading;
    const auto line = [&](QByteArrayView text) {
        if (readings.size() < maxReadings &&
            ParseRecordingLine(text.toByteArray(), series, reading) == RecordingLine::Reading)
            readings << reading;
    };
    // Streamed a piece at a time: the recording of a day of one-shots can be large, and only
    // the list's lines are kept.
    LineSplitter lines(MaxRecordingLineBytes);
    qint64 left = end - begin;
    while (left > 0 && readings.size() < maxReadings) {
        const QByteArray piece = file.read(std::min(left, ReadPieceBytes));
        if (piece.isEmpty())
            break;
        left -= piece.size();
        lines.Feed(piece, line, [] {});
    }
    lines.Finish(line);
}

void Recorder::KeepUnstored() {
    m_segments = ReadState();
    m_listStored = false;
}

void Recorder::DropUnstored() {
    m_segments.clear();
    ForgetState();
}

void Recorder::Purge(const QDateTime &now) {
    RemoveLeftoverTemporaries(StatePath());
    QStringList kept;
    for (const Segment &segment : ReadState())
        kept << segment.file;
    QFileInfoList files;
    for (const QFileInfo &info :
         QDir(m_folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        if (IsRecordingName(info.fileName()) && !kept.contains(info.fileName()))
            files << info;
    }
    qint64 total = 0;
    for (const QFileInfo &info : std::as_const(files))
        total += info.size();
    const QDateTime oldest = now.addDays(-KeptDays);
    for (const QFileInfo &info : std::as_const(files)) {
        if (info.lastModified() >= oldest && total <= KeptBytes)
            break;
        if (QFile::remove(info.filePath()))
            total -= info.size();
    }
    // Facts whose recording is gone (removed here or by the user) tell of nothing; what a run
    // ended while writing them left beside them goes too.
    const QString facts = QLatin1Char('*') + Extension + FactsSuffix;
    for (const QString &name :
         QDir(m_folder).entryList({facts, facts + QStringLiteral(".??????")}, QDir::Files)) {
        const QString written = name.left(name.indexOf(FactsSuffix) + FactsSuffix.size());
        const QString recording = written.chopped(FactsSuffix.size());
        if (!IsRecordingName(recording))
            continue;
        if (written != name)
            RemoveLeftoverTemporaries(Path(written));
        else if (!QFileInfo::exists(Path(recording)))
            QFile::remove(Path(name));
    }
}
