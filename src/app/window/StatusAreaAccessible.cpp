/*
 * Presents the StatusArea to assistive technologies as a status bar whose value is the joined
 * lines and whose description is the click hint, and also as a read-only text interface over that
 * same joined text. Offsets count each line break as one character, matching Text() and the
 * offsets of the insert and remove events StatusArea sends. Character boxes are measured on the
 * whole lines, not on the elided text that is painted.
 */
#include "app/window/StatusAreaAccessible.h"

#include "app/window/StatusArea.h"

#include <QFontMetrics>

StatusAreaAccessible::StatusAreaAccessible(StatusArea *area)
    : QAccessibleWidget(area, QAccessible::StatusBar, QStringLiteral("Status")) {}

QAccessibleInterface *StatusAreaAccessible::Create(const QString &className, QObject *object) {
    // Null for other classes, so their accessible interfaces come from elsewhere.
    if (className == QLatin1String("StatusArea"))
        return new StatusAreaAccessible(static_cast<StatusArea *>(object));
    return nullptr;
}

const StatusArea &StatusAreaAccessible::Area() const {
    return *static_cast<const StatusArea *>(object());
}

QString StatusAreaAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        return QStringLiteral("Status");
    case QAccessible::Value:
        return Area().Text();
    case QAccessible::Description:
        return Area().ClickHint();
    default:
        return QAccessibleWidget::text(kind);
    }
}

void *StatusAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// No selection is ever reported: an empty range at 0.
void StatusAreaAccessible::selection(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString StatusAreaAccessible::text(int startOffset, int endOffset) const {
    return Area().Text().mid(startOffset, endOffset - startOffset);
}

int StatusAreaAccessible::characterCount() const {
    return int(Area().Text().size());
}

QRect StatusAreaAccessible::characterRect(int offset) const {
    const QStringList &lines = Area().Lines();
    const QFontMetrics metrics = Area().fontMetrics();
    for (int k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        if (offset <= line.size()) {
            const QPoint top = StatusArea::LinePosition(k, metrics);
            const int left = metrics.horizontalAdvance(line.left(offset));
            const int width = offset < line.size() ? metrics.horizontalAdvance(line.at(offset)) : 0;
            return QRect(Area().mapToGlobal(top + QPoint(left, 0)),
                         QSize(width, metrics.lineSpacing()));
        }
        offset -= int(line.size()) + 1; // and its line break
    }
    return QRect();
}

int StatusAreaAccessible::offsetAtPoint(const QPoint &point) const {
    const QStringList &lines = Area().Lines();
    const QFontMetrics metrics = Area().fontMetrics();
    const QPoint local = Area().mapFromGlobal(point);
    // Division truncates toward zero, so a y just above the area gives 0; the sign test below
    // rejects it.
    const int k = local.y() / metrics.lineSpacing();
    if (local.y() < 0 || k >= lines.size())
        return -1;
    int offset = 0;
    for (int before = 0; before < k; ++before)
        offset += int(lines.at(before).size()) + 1;
    const QString &line = lines.at(k);
    for (int column = 0; column < line.size(); ++column) {
        // The first character whose right edge lies past x; a point beyond the line's end gives
        // -1.
        if (metrics.horizontalAdvance(line.left(column + 1)) > local.x())
            return offset + column;
    }
    return -1;
}

// No attributes: one empty run spanning the whole text.
QString StatusAreaAccessible::attributes(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
