// Makes a text heard by a screen reader without moving the focus: a small object of the
// notification role, named by the text, becomes showing, which screen readers speak by its name.
// Texts are spoken once the event loop is back, those told before it together, at most one
// announcement per gap; one that comes sooner waits for the gap's end, and a newer one takes the
// place of the one waiting, so the latest is never lost.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class AnnouncementNotice;
class QWidget;

class Announcer {
public:
    using Clock = std::chrono::steady_clock;
    // A screen reader cuts its speech short for each new notification: one every 1.5 s lets a
    // reading be heard whole.
    static constexpr std::chrono::milliseconds Gap{1500};

    explicit Announcer(QWidget &window);
    Announcer(const Announcer &) = delete;
    Announcer &operator=(const Announcer &) = delete;

    void Announce(const QString &text);

private:
    void Speak(const QString &text);

    QPointer<AnnouncementNotice> m_notice;
    QTimer m_gapEnd;
    QString m_waitingText;
    // True from a text told until the event loop is back.
    bool m_sameBreath = false;
    std::optional<Clock::time_point> m_lastSpoken;
};
