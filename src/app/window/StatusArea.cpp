/*
 * Keeps the status lines and their tooltips in two parallel lists, paints them down from the
 * window's top-left corner, and tells assistive technologies of every insertion and removal. The
 * widget follows its window's size through an event filter, so its rect stays the window's client
 * area. ShownLine elides a line to m_lineRoom, and that one result feeds painting, each line's hit
 * box (LineRect) and the choice of tooltip, so the three agree. Tooltips and clicks are tested
 * against those boxes or the whole area.
 */
#include "app/window/StatusArea.h"

#include "app/window/StatusAreaAccessible.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

StatusArea::StatusArea(QWidget &window)
    : QWidget(&window) {
    setObjectName(QStringLiteral("StatusArea"));
    QAccessible::installFactory(StatusAreaAccessible::Create);
    // Lowered beneath the window's children, so the controls drawn over it take the mouse there.
    setGeometry(window.rect());
    lower();
    // Out of the tab order: the port list's context menu reaches what a click here shows.
    setFocusPolicy(Qt::NoFocus);
    // Without this filter the area would keep the size it had here when the window is resized.
    window.installEventFilter(this);
}

bool StatusArea::eventFilter(QObject *watched, QEvent *event) {
    // Only the window was given this filter, so its resizes are the only ones acted on.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QPoint StatusArea::LinePosition(int k, const QFontMetrics &metrics) {
    return QPoint(0, k * metrics.lineSpacing());
}

QString StatusArea::ShownLine(int k, const QFontMetrics &metrics) const {
    // A room of 0 means no eliding: the line is painted whole, however far it runs.
    return m_lineRoom > 0 ? metrics.elidedText(m_lines.at(k), Qt::ElideRight, m_lineRoom)
                          : m_lines.at(k);
}

void StatusArea::SetLineRoom(int width) {
    m_lineRoom = width;
    update();
}

QString StatusArea::LineToolTip(int k) const {
    if (ShownLine(k, fontMetrics()) == m_lines.at(k))
        return m_toolTips.at(k);
    return m_toolTips.at(k).isEmpty() ? m_lines.at(k)
                                      : m_lines.at(k) + QLatin1Char('\n') + m_toolTips.at(k);
}

QRect StatusArea::LineRect(int k) const {
    const QFontMetrics metrics = fontMetrics();
    return QRect(LinePosition(k, metrics),
                 QSize(metrics.horizontalAdvance(ShownLine(k, metrics)), metrics.lineSpacing()));
}

void StatusArea::Append(const QString &line, const QString &toolTip) {
    const int k = m_lines.size();
    // Taken before the line is added: the offset where the new text starts. With one line "ab",
    // position is 2 and the inserted text "\ncd" makes "ab\ncd", as Text() will return.
    const int position = Text().size();
    m_lines << line;
    m_toolTips << toolTip;
    // Only the new line's strip is repainted.
    update(QRect(LinePosition(k, fontMetrics()), QSize(width(), fontMetrics().lineSpacing())));
    // Painted lines are invisible to a screen reader: it is told of the text that came.
    QAccessibleTextInsertEvent inserted(this, position, k == 0 ? line : QLatin1Char('\n') + line);
    QAccessible::updateAccessibility(&inserted);
}

void StatusArea::AppendFileLine(const QString &saying, const QString &path) {
    Append(saying + QLatin1Char(' ') + QFileInfo(path).fileName(), QDir::toNativeSeparators(path));
}

void StatusArea::Clear() {
    // Captured before the lists are emptied, so the remove event carries what went; nothing is
    // sent when there was no text.
    const QString removed = Text();
    m_lines.clear();
    m_toolTips.clear();
    update();
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, 0, removed);
        QAccessible::updateAccessibility(&event);
    }
    // Clears the hint after the lines; a description change is announced only if a hint was set.
    SetClickHint(QString());
    emit Cleared();
}

void StatusArea::SetClickHint(const QString &hint) {
    // Repeating the same hint changes no cursor and sends no event.
    if (hint == m_clickHint)
        return;
    m_clickHint = hint;
    if (hint.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

bool StatusArea::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    for (int k = 0; k < m_lines.size(); ++k) {
        const QString toolTip = LineToolTip(k);
        // The first line with a tooltip whose box holds the pointer wins; passing its box lets Qt
        // hide the tip once the pointer leaves it.
        if (!toolTip.isEmpty() && LineRect(k).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), toolTip, this, LineRect(k));
            return true;
        }
    }
    if (m_clickHint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), m_clickHint, this);
    // Returned in every case, so QWidget's own tooltip handling is never reached.
    return true;
}

void StatusArea::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = painter.fontMetrics();
    for (int k = 0; k < m_lines.size(); ++k) {
        const QPoint top = LinePosition(k, metrics);
        // Lines only grow downward, so once one starts below the bottom every later one does too.
        if (top.y() >= height())
            break; // below the window: never seen
        // drawText at a point does no layout: no wrapping, no clipping to a box.
        painter.drawText(top + QPoint(0, metrics.ascent()), ShownLine(k, metrics));
    }
}

void StatusArea::mouseReleaseEvent(QMouseEvent *event) {
    // A click counts only while a hint is set and the release is inside the area.
    if (event->button() == Qt::LeftButton && !m_clickHint.isEmpty() &&
        rect().contains(event->position().toPoint()))
        emit Clicked();
    QWidget::mouseReleaseEvent(event);
}
