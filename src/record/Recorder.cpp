#include "Recorder.h"

#include "CsvText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

const QString SeriesPrefix = QStringLiteral("series-");
const QString OneShotsPrefix = QStringLiteral("one-shots-");
const QString Extension = QStringLiteral(".csv");
const QString StateName = QStringLiteral("unstored-list");

bool IsRecordingName(const QString &name) {
    return (name.startsWith(SeriesPrefix) || name.startsWith(OneShotsPrefix)) &&
           name.endsWith(Extension) && !name.contains(QLatin1Char('/'));
}

QByteArray HeaderLines(const RecordingHeader &header) {
    QByteArray lines;
    for (const auto &[name, value] : header)
        lines += "# " + name.toUtf8() + ": " + value.toUtf8() + "\r\n";
    return lines;
}

} // namespace

Recorder::Recorder(const QString &folder, std::function<void(const QString &)> reportOff)
    : m_folder(folder)
    , m_reportOff(std::move(reportOff)) {}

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

void Recorder::Record(const RecordedReading &reading, const RecordingHeader &header,
                      bool startsSeries) {
    if (m_off)
        return;
    OpenRecording *recording = nullptr;
    if (reading.series) {
        recording =
            startsSeries || !m_series.file ? Open(NewSeriesName(reading.time), true) : &m_series;
    } else {
        const QString name = OneShotsPrefix + reading.time.date().toString(Qt::ISODate) + Extension;
        const bool isOpen =
            m_oneShots.file && QFileInfo(m_oneShots.file->fileName()).fileName() == name;
        recording = isOpen ? &m_oneShots : Open(name, false);
    }
    if (!recording)
        return;
    QFile &file = *recording->file;
    if (recording->header != header) {
        if (!WriteLine(file, HeaderLines(header)))
            return;
        recording->header = header;
    }

    // The list's place in the recordings is on the disk before the reading it leads to.
    const QString name = QFileInfo(file.fileName()).fileName();
    const bool newSegment = m_segments.isEmpty() || m_segments.last().file != name;
    if (newSegment)
        m_segments.append({name, file.size()});
    if (newSegment || m_listStored) {
        m_listStored = false;
        if (!WriteState())
            return;
    }
    WriteLine(file, CsvRecord(ReadingFields(reading)));
}

Recorder::OpenRecording *Recorder::Open(const QString &name, bool series) {
    OpenRecording &recording = series ? m_series : m_oneShots;
    if (const QString failed = FinishSync(); !failed.isEmpty()) {
        TurnOff(failed);
        return nullptr;
    }
    recording = OpenRecording();
    if (!QDir().mkpath(m_folder)) {
        TurnOff(QStringLiteral("cannot make the folder ") + m_folder);
        return nullptr;
    }
    auto file = std::make_unique<QFile>(Path(name));
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) {
        TurnOff(file->errorString());
        return nullptr;
    }
    QByteArray start;
    if (file->size() == 0) {
        start = CsvRecord(ReadingColumns());
    } else {
        // A line cut short by a crash is ended, so that it stays one unreadable line and the
        // next reading starts a line of its own.
        file->seek(file->size() - 1);
        if (file->read(1) != "\n")
            start = "\r\n";
    }
    if (!start.isEmpty() && !WriteLine(*file, start))
        return nullptr;
    recording.file = std::move(file);
    return &recording;
}

QString Recorder::NewSeriesName(const QDateTime &time) const {
    const QString stem = SeriesPrefix + time.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = stem + Extension;
    for (int n = 2; QFileInfo::exists(Path(name)); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + Extension;
    return name;
}

bool Recorder::WriteLine(QFile &file, const QByteArray &bytes) {
    if (const QString failed = FinishSync(); !failed.isEmpty()) {
        TurnOff(failed);
        return false;
    }
    // In the system's hands at once, so that the program's own end loses nothing; on the disk
    // before the next line, so that a power cut loses at most the reading under way.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        TurnOff(file.errorString());
        return false;
    }
    const int descriptor = file.handle();
    m_sync = std::async(std::launch::async, [descriptor] {
        return ::fdatasync(descriptor) == 0 ? QString() : QString::fromLocal8Bit(strerror(errno));
    });
    return true;
}

QString Recorder::FinishSync() {
    return m_sync.valid() ? m_sync.get() : QString();
}

void Recorder::CloseAll() {
    FinishSync();
    m_series = OpenRecording();
    m_oneShots = OpenRecording();
}

void Recorder::TurnOff(const QString &reason) {
    m_off = true;
    CloseAll();
    if (m_reportOff)
        m_reportOff(reason);
}

bool Recorder::WriteState() {
    QSaveFile state(StatePath());
    QByteArray text;
    for (const Segment &segment : std::as_const(m_segments))
        text += segment.file.toUtf8() + '\t' + QByteArray::number(segment.offset) + '\n';
    if (!state.open(QIODevice::WriteOnly) || state.write(text) != text.size() || !state.commit()) {
        TurnOff(state.errorString());
        return false;
    }
    return true;
}

void Recorder::RemoveState() {
    QFile::remove(StatePath());
}

QList<Recorder::Segment> Recorder::ReadState() const {
    QFile state(StatePath());
    QList<Segment> segments;
    if (!state.open(QIODevice::ReadOnly))
        return segments;
    for (const QByteArray &line : state.readAll().split('\n')) {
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
    RemoveState();
}

void Recorder::ListStored() {
    m_listStored = true;
    RemoveState();
}

void Recorder::NormalExit() {
    CloseAll();
    m_segments.clear();
    RemoveState();
}

QList<RecordedReading> Recorder::UnstoredReadings() const {
    const QList<Segment> segments = ReadState();
    QHash<QString, QByteArray> contents;
    QList<RecordedReading> readings;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &segment = segments.at(i);
        if (!contents.contains(segment.file)) {
            QFile file(Path(segment.file));
            contents.insert(segment.file,
                            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        const QByteArray &content = contents.value(segment.file);
        qint64 end = content.size();
        for (qsizetype j = i + 1; j < segments.size(); ++j) {
            if (segments.at(j).file == segment.file) {
                end = segments.at(j).offset;
                break;
            }
        }
        const qint64 begin = std::min(segment.offset, end);
        readings += ParseReadings(content.mid(begin, std::max<qint64>(end, begin) - begin),
                                  segment.file.startsWith(SeriesPrefix));
    }
    return readings;
}

void Recorder::KeepUnstored() {
    m_segments = ReadState();
    m_listStored = false;
}

void Recorder::DropUnstored() {
    m_segments.clear();
    RemoveState();
}

void Recorder::Purge(const QDateTime &now) {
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
}
