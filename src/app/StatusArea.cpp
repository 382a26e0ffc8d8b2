#include "StatusArea.h"

#include <QFontMetrics>
#include <QPainter>

QPoint StatusArea::LinePosition(int k, const QFontMetrics &metrics) {
    return QPoint(0, k * metrics.lineSpacing());
}

void StatusArea::Paint(QPainter &painter) const {
    const QFontMetrics metrics = painter.fontMetrics();
    for (int k = 0; k < m_lines.size(); ++k) {
        const QPoint top = LinePosition(k, metrics);
        if (top.y() >= painter.device()->height())
            break; // below the window: never seen
        // drawText at a point does no layout: no wrapping, no clipping to a box.
        painter.drawText(top + QPoint(0, metrics.ascent()), m_lines.at(k));
    }
}
