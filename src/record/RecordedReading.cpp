#include "RecordedReading.h"

#include "NumberText.h"
#include "Reading.h"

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
    if (!ReadingInterpreter::IsOverload(reading)) {
        // A private interpreter: the program's CurrentUnit is the list title's, not ours.
        ReadingInterpreter interpreter;
        const double scale = interpreter.ParseUnit(reading);
        const double number = LeadingNumber(reading);
        recorded.value =
            interpreter.CurrentUnit == QLatin1String("Ohm") ? number * scale : number / scale;
        recorded.unit = interpreter.CurrentUnit;
    }
    return recorded;
}

char MarkSign(const QString &mark) {
    if (mark == QLatin1String(" +"))
        return '+';
    return mark == QLatin1String(" -") ? '-' : 0;
}
