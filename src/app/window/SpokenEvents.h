// What a screen reader hears of the measurements without the focus moving: each reading put into
// the list, as the list shows it, and each failure that the status area tells, paced by one
// announcer. Prompts take the focus and are heard on their own: they are not told again here.
#pragma once

#include "acquisition/ReadingObserver.h"
#include "common/Announcer.h"

#include <QString>

class QWidget;

class SpokenEvents : public ReadingObserver {
public:
    // window: where the announcements' notice lives.
    explicit SpokenEvents(QWidget &window);

    // Heard as listed: its value, the unit of the list's title and its threshold mark,
    // "1.2386 V +".
    void ReadingTaken(const TakenReading &taken) override;
    void FailureShown(const QString &line);

private:
    Announcer m_announcer;
};
