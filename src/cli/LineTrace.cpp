/*
 * Turns the observer's events into timed text lines for the write callback. Received bytes gather
 * in m_received and are told as one line when a DC1 arrives, when 64 bytes have gathered, or
 * before any other event. That keeps the lines in the order things happened. Each received line
 * carries the time its first byte came, not the time it was told, and the destructor tells
 * whatever is still gathered.
 */
#include "cli/LineTrace.h"

#include <QLocale>

namespace {

constexpr char Dc1 = 17;
// A longer run of bytes without a DC1 is told in pieces, so that each shows when it came.
constexpr qsizetype LongestPiece = 64;

} // namespace

LineTrace::LineTrace(std::function<void(const QString &)> write)
    : m_write(std::move(write)) {
    // The clock starts here, so every time in the trace counts from construction.
    m_clock.start();
}

LineTrace::~LineTrace() {
    Flush();
}

QString LineTrace::Escaped(QByteArrayView bytes) {
    QString text = QStringLiteral("\"");
    for (const char byte : bytes) {
        // Taken unsigned so bytes above 127 compare as 128 to 255 instead of as negative numbers.
        const auto code = quint8(byte);
        switch (byte) {
        case '\r':
            text += QStringLiteral("\\r");
            break;
        case '\n':
            text += QStringLiteral("\\n");
            break;
        case '\t':
            text += QStringLiteral("\\t");
            break;
        case '"':
        case '\\':
            text += QLatin1Char('\\');
            text += QLatin1Char(byte);
            break;
        default:
            // Printable ASCII, 32 to 126, is kept as it is; any other byte becomes two hex digits,
            // e.g. 200 becomes \xc8.
            if (code >= 32 && code < 127)
                text += QLatin1Char(byte);
            else
                text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        }
    }
    return text + QLatin1Char('"');
}

void LineTrace::Opened(const QByteArray &path, bool opened) {
    // Gathered reply bytes are told first so they precede this event in the trace.
    Flush();
    m_path = path;
    Tell(m_clock.nsecsElapsed(),
         (opened ? QStringLiteral("opened ") : QStringLiteral("cannot open ")) +
             QString::fromLocal8Bit(path));
}

void LineTrace::Sent(QByteArrayView bytes) {
    Flush();
    Tell(m_clock.nsecsElapsed(), QStringLiteral("sent ") + Escaped(bytes));
}

void LineTrace::Received(QByteArrayView bytes) {
    if (m_received.isEmpty())
        m_receivedAt = m_clock.nsecsElapsed();
    for (const char byte : bytes) {
        m_received += byte;
        // The DC1 ends the piece it belongs to; e.g. 70 bytes without a DC1 give one line of 64
        // and leave 6 gathered.
        if (byte == Dc1 || m_received.size() >= LongestPiece)
            Flush();
        // After a flush the next piece is stamped at once, so bytes later in the same call share
        // this time.
        if (m_received.isEmpty())
            m_receivedAt = m_clock.nsecsElapsed();
    }
}

void LineTrace::Closed() {
    Flush();
    // The path is the one the last Opened gave.
    Tell(m_clock.nsecsElapsed(), QStringLiteral("closed ") + QString::fromLocal8Bit(m_path));
}

void LineTrace::Flush() {
    if (m_received.isEmpty())
        return;
    Tell(m_receivedAt, QStringLiteral("received ") + Escaped(m_received));
    m_received.clear();
}

void LineTrace::Tell(qint64 nanoseconds, const QString &what) {
    // The C locale always gives a decimal point, with three places: 12345678 ns prints as
    // "12.346".
    m_write(QStringLiteral("trace %1 ms %2")
                .arg(QLocale::c().toString(double(nanoseconds) / 1e6, 'f', 3), what));
}
