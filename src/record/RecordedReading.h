// One reading as the recorder keeps it: when it was taken, the list's own line and the value in
// the base unit, whatever the user's locale.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct RecordedReading {
    // Local date and time with its UTC offset, to the millisecond.
    QDateTime time;
    // Seconds since the series started; for one-shots, since the local midnight of their day.
    double seconds = 0;
    // The line as the measurement list shows it.
    QString listLine;
    // The value in the base unit as its value text shows it; empty for an overload reading and
    // for a reply that is no reading.
    std::optional<double> value;
    // The base unit ("V", "mA", "Ohm", ...); empty when there is no value.
    QString unit;
    // The reading as the instrument sent it.
    QString reading;
    // " +", " -" or empty, as the list line ends.
    QString mark;
    // Taken by a series (else by a one-shot).
    bool series = false;
    // Its number in its recording: 1, 2, ... on from the file's last row; 0 while it has none.
    qint64 sequence = 0;
};

// The recorded form of a reading taken now: its value and unit from the reading itself, whatever
// the user's locale (the list's value text went through it).
RecordedReading MakeRecordedReading(const QString &reading, const QString &listLine,
                                    const QString &mark, bool series, double seconds,
                                    const QDateTime &time);

// A one-shot's seconds: since the local midnight of its day, which its recording is the file of.
double OneShotSeconds(const QDateTime &time);

// '+' or '-' for a reading marked " +" or " -", else 0.
char MarkSign(const QString &mark);
