#include "record/RecordingFollower.h"

#include "common/NumberText.h"
#include "common/PlainFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

RecordingFollower::RecordingFollower(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path) {
    setObjectName(QStringLiteral("RecordingFollower"));
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &RecordingFollower::ReadMore);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &RecordingFollower::ReadMore);
}

bool RecordingFollower::Start() {
    if (IsFactsPath(m_path)) {
        m_error = QStringLiteral("it holds the facts of a recording, not its readings");
        return false;
    }
    QFile file(m_path);
    if (const QString failed = OpenPlainFile(file, QIODevice::ReadOnly); !failed.isEmpty()) {
        m_error = failed;
        return false;
    }
    file.close();
    m_watcher.addPath(m_path);
    m_poll.start();
    ReadMore();
    return true;
}

void RecordingFollower::ReadMore() {
    m_moreQueued = false;
    // A file replaced by renaming is a new file: the watcher lost the old one.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    QFile file(m_path);
    // What stands under the name now may be a pipe put in place of the recording.
    if (!OpenForReading(file))
        return;
    if (file.size() < m_read) {
        m_reader = RecordingReader();
        m_read = 0;
        m_latest = QDateTime();
        emit Restarted();
    }
    if (!file.seek(m_read))
        return;
    const QByteArray bytes = file.read(ChunkBytes);
    if (bytes.isEmpty())
        return;
    m_read += bytes.size();
    // Read after the rows: the facts of a range are written before its first row.
    m_reader.SetFacts(ReadFacts(m_path));
    const int damagedBefore = m_reader.DamagedLines();
    const QList<RecordedReading> readings = m_reader.Feed(bytes);
    if (!file.atEnd() && !m_moreQueued) {
        m_moreQueued = true;
        QTimer::singleShot(0, this, &RecordingFollower::ReadMore);
    }
    if (!readings.isEmpty())
        Paced(readings);
    if (!readings.isEmpty() || m_reader.DamagedLines() != damagedBefore)
        emit LinesRead(readings);
}

void RecordingFollower::Paced(const QList<RecordedReading> &readings) {
    // A series says its delay; otherwise the time between the two latest readings tells.
    const QDateTime previous =
        readings.size() >= 2 ? readings.at(readings.size() - 2).time : m_latest;
    m_latest = readings.last().time;
    double seconds = LeadingNumber(m_reader.Fact(QStringLiteral("delay s")));
    if (seconds <= 0 && previous.isValid())
        seconds = previous.msecsTo(m_latest) / 1000.0;
    if (seconds > 0)
        m_poll.setInterval(
            int(std::clamp(seconds * 1000, double(FastestPollMs), double(SlowestPollMs))));
}
