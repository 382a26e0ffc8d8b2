// Told of what passes on the serial line (openings, the bytes each way, closes), for a trace of
// it; the serial layer works the same with or without one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class LineObserver {
public:
    virtual ~LineObserver() = default;
    // opened: false when the device could not be opened.
    virtual void Opened(const QByteArray &path, bool opened) = 0;
    virtual void Sent(QByteArrayView bytes) = 0;
    virtual void Received(QByteArrayView bytes) = 0;
    virtual void Closed() = 0;
};
