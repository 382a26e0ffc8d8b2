#include "app/window/SpokenEvents.h"

namespace {

QString ReadingText(const TakenReading &taken) {
    // The line's other column, its number or its time in the series, is no news to a listener.
    QString text = taken.listLine.section(QChar(9), 0, 0).trimmed();
    if (!taken.unit.isEmpty())
        text += QLatin1Char(' ') + taken.unit;
    return text + taken.mark;
}

} // namespace

SpokenEvents::SpokenEvents(QWidget &window)
    : m_announcer(window) {}

void SpokenEvents::ReadingTaken(const TakenReading &taken) {
    m_announcer.Announce(ReadingText(taken));
}

void SpokenEvents::FailureShown(const QString &line) {
    m_announcer.Announce(line);
}
