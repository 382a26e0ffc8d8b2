// A timed series that a client starts and stops over the bus (org.ampelio.Series1): whoever
// holds the instrument runs it; its readings are announced by the instrument's Reading signal.
#pragma once

#include <QObject>
#include <QString>

class SeriesControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a series of count readings (0: until stopped), one every intervalSeconds (0: back
    // to back). Only when none runs.
    virtual void Start(double intervalSeconds, uint count) = 0;
    // Ends the running series, if any, as "stopped".
    virtual void Stop() = 0;
    virtual bool Running() const = 0;

signals:
    void Started(double interval, uint count);
    // reason: "done" (its count taken), "stopped" or "failed" (message says why).
    void Ended(uint taken, const QString &reason, const QString &message);
};
