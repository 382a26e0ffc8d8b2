// The status area of the main window: progress lines painted on the window's surface from its
// top-left corner, one below the other, behind every control and never wrapped. A line too long
// for the room left of the window's controls ends in "…" there, whole in its tooltip. It is a
// layer of its own at the back of the window, so that assistive technologies read its lines as
// text (whole) and hear of each change, a line can carry a tooltip, and a click on it can be
// answered.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

class StatusArea : public QWidget {
    Q_OBJECT
public:
    // Covers the whole client area of window, below all of the window's other children.
    explicit StatusArea(QWidget &window);

    // Prints line below the others; toolTip, when given, shows over it.
    void Append(const QString &line, const QString &toolTip = QString());
    // Says where a file went once its chooser has gone: saying and the file's name ("Stored in
    // LIST.MSU"), the whole path in its tooltip.
    void AppendFileLine(const QString &saying, const QString &path);
    // Erases every line, their tooltips and the click hint; the next line goes to the top.
    void Clear();
    const QStringList &Lines() const { return m_lines; }
    // The tooltip of line k: the whole line when it is shortened, then its own; empty for none.
    QString LineToolTip(int k) const;
    // The room for a line, from the left edge; 0 (the default) for the window's whole width.
    void SetLineRoom(int width);
    // The lines as one text, one line each.
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

    // Until the next Clear, a click on the area emits Clicked, and hint says so in its tooltip.
    void SetClickHint(const QString &hint);
    QString ClickHint() const { return m_clickHint; }

    // Top-left corner of line k's box.
    static QPoint LinePosition(int k, const QFontMetrics &metrics);
    // The box of the text of line k.
    QRect LineRect(int k) const;

signals:
    void Clicked();
    void Cleared();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_lines;
    QStringList m_toolTips;
    QString m_clickHint;
    int m_lineRoom = 0;

    // Line k as painted: shortened to the room.
    QString ShownLine(int k, const QFontMetrics &metrics) const;
};
