#include "common/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

// The object that a screen reader hears: shown in the window, it takes no room, paints nothing
// and never takes the focus or the mouse.
class AnnouncementNotice : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementNotice(QWidget &window);
};

namespace {

QAccessibleInterface *NoticeInterface(const QString &className, QObject *object) {
    auto *notice = qobject_cast<AnnouncementNotice *>(object);
    if (className != QLatin1String("AnnouncementNotice") || !notice)
        return nullptr;
    return new QAccessibleWidget(notice, QAccessible::Notification);
}

} // namespace

AnnouncementNotice::AnnouncementNotice(QWidget &window)
    : QWidget(&window) {
    // Installing the same factory twice would ask it twice.
    static const bool installed = [] {
        QAccessible::installFactory(NoticeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

Announcer::Announcer(QWidget &window)
    : m_notice(new AnnouncementNotice(window)) {
    m_gapEnd.setSingleShot(true);
    m_gapEnd.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_gapEnd, &QTimer::timeout, [this] {
        const QString text = m_waitingText;
        m_waitingText.clear();
        Speak(text);
    });
}

void Announcer::Announce(const QString &text) {
    if (text.isEmpty())
        return;
    // Told in one breath, before the event loop is back (a port that did not open, then why):
    // heard together. Told later, it takes the place of the text still waiting.
    if (m_sameBreath) {
        m_waitingText += QLatin1Char(' ') + text;
    } else {
        m_waitingText = text;
        m_sameBreath = true;
        QTimer::singleShot(0, &m_gapEnd, [this] { m_sameBreath = false; });
    }
    if (m_gapEnd.isActive())
        return;
    // Even with the gap over, the text waits for the event loop: what told of it (a reading's
    // controls locked and unlocked, its status lines) makes a burst of notifications, which a
    // screen reader thins out by dropping the showing ones; the notice then comes after it.
    std::chrono::milliseconds wait(0);
    if (m_lastSpoken) {
        // Rounded up: a timer that fired a little early would shorten the gap.
        wait = std::max(
            wait, std::chrono::ceil<std::chrono::milliseconds>(*m_lastSpoken + Gap - Clock::now()));
    }
    m_gapEnd.start(wait);
}

void Announcer::Speak(const QString &text) {
    if (m_notice) {
        // Hidden first, so that the same text twice is heard twice: only a notice that becomes
        // showing is spoken.
        m_notice->hide();
        m_notice->setAccessibleName(text);
        m_notice->show();
    }
    // The gap runs from the moment the notice has been shown, however long showing it took on a
    // busy machine: it is the time between what a screen reader is told.
    m_lastSpoken = Clock::now();
}

#include "Announcer.moc"
