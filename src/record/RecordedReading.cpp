/*
 * Builds the recorded form of a reading, derives a one-shot's seconds from its time of day, and
 * turns a list line's mark into a sign character.
 */
#include "record/RecordedReading.h"

#include "link/Reading.h"

RecordedReading MakeRecordedReading(const QString &reading, const QString &listLine,
                                    const QString &mark, bool series, double seconds,
                                    const QDateTime &time) {
    RecordedReading recorded;
    recorded.time = time;
    recorded.seconds = seconds;
    recorded.listLine = listLine;
    recorded.reading = reading;
    recorded.mark = mark;
    recorded.series = series;
    // An overload or a reply that is no reading yields no value, and then the unit stays empty.
    recorded.value = ReadingInterpreter::ReadingValue(reading);
    if (recorded.value) {
        // A private interpreter: the program's CurrentUnit is the list title's, not ours.
        ReadingInterpreter interpreter;
        interpreter.ParseUnit(reading);
        recorded.unit = interpreter.CurrentUnit;
    }
    return recorded;
}

double OneShotSeconds(const QDateTime &time) {
    // Milliseconds since midnight divided by 1000: 14:03:07.125 gives 50587.125.
    return QTime(0, 0).msecsTo(time.time()) / 1000.0;
}

char MarkSign(const QString &mark) {
    if (mark == QLatin1String(" +"))
        return '+';
    return mark == QLatin1String(" -") ? '-' : 0;
}
