// Follows a recording file as it grows, so that a plot keeps up with a logger that is still
// writing it (this program's series, or a command-line logger on the bench computer). The file
// system's change notices wake it; where none come (network mounts), it looks at the file's size
// at the pace of the readings. A file that shrinks was replaced or cut: it is read again. The
// run's facts beside it are read again with each piece, as a new run adds its range.
#pragma once

#include "record/RecordingReader.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class RecordingFollower : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pollInterval READ PollInterval)
    Q_PROPERTY(qint64 bytesRead READ BytesRead)
public:
    // Looking at the size at least this often and at most this seldom; a series' own delay, or
    // the time between its latest readings, in between.
    static constexpr int FastestPollMs = 500;
    static constexpr int SlowestPollMs = 65000;

    explicit RecordingFollower(const QString &path, QObject *parent = nullptr);

    // Reads what the file holds and starts following it; false, with ErrorString(), when the
    // file cannot be read.
    bool Start();
    QString ErrorString() const { return m_error; }
    const RecordingReader &Reader() const { return m_reader; }
    int PollInterval() const { return m_poll.interval(); }
    // Bytes of the file read so far.
    qint64 BytesRead() const { return m_read; }

public slots:
    // Reads what was added since the last time.
    void ReadMore();

signals:
    // Lines were completed: their readings, in file order (none when all were header lines or
    // damaged).
    void LinesRead(const QList<RecordedReading> &readings);
    // The file was replaced or cut short: what was read before is void; the readings from its
    // start follow.
    void Restarted();

private:
    // Large files are read a piece per turn of the event loop, so that the window keeps
    // answering: a piece's three thousand lines take some tens of milliseconds to read.
    static constexpr qint64 ChunkBytes = 256 << 10;

    void Paced(const QList<RecordedReading> &readings);

    QString m_path;
    QString m_error;
    RecordingReader m_reader;
    // Bytes read so far, the waiting last line included.
    qint64 m_read = 0;
    // The time of the latest reading read.
    QDateTime m_latest;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    bool m_moreQueued = false;
};
