// The status area of the main window: progress lines kept in a list and painted on the window's
// surface from its top-left corner, one below the other, so that they survive any repaint.
#pragma once

#include <QPoint>
#include <QStringList>

class QPainter;
class QFontMetrics;

class StatusArea {
public:
    void Append(const QString &line) { m_lines << line; }
    void Clear() { m_lines.clear(); }
    const QStringList &Lines() const { return m_lines; }

    // Top-left corner of line k's box.
    static QPoint LinePosition(int k, const QFontMetrics &metrics);
    // Paints every line with the painter's font and pen; lines are never wrapped or cut.
    void Paint(QPainter &painter) const;

private:
    QStringList m_lines;
};
