// --trace: what passes on the serial line as lines of text, with the milliseconds since the
// trace began and the direction: "12.345 ms sent "I?\r"". A reply's bytes make one line, up to
// its DC1; control characters, quotes, backslashes and bytes above 126 are escaped.
#pragma once

#include "link/LineObserver.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class LineTrace : public LineObserver {
public:
    // write: takes each line, without its line end.
    explicit LineTrace(std::function<void(const QString &)> write);
    ~LineTrace() override;

    void Opened(const QByteArray &path, bool opened) override;
    void Sent(QByteArrayView bytes) override;
    void Received(QByteArrayView bytes) override;
    void Closed() override;

    // Bytes as the trace shows them, in double quotes.
    static QString Escaped(QByteArrayView bytes);

private:
    void Tell(qint64 nanoseconds, const QString &what);
    // The received bytes not told yet.
    void Flush();

    std::function<void(const QString &)> m_write;
    QElapsedTimer m_clock;
    QByteArray m_path;
    QByteArray m_received;
    qint64 m_receivedAt = 0;
};
