// What assistive technologies see of the status area: a status bar named "Status" whose text is
// its lines, one line each, and whose description says what a click on it shows.
#pragma once

#include <QAccessibleWidget>

class StatusArea;

class StatusAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusAreaAccessible(StatusArea *area);

    // The factory that QAccessible asks for the status area's interface.
    static QAccessibleInterface *Create(const QString &className, QObject *object);

    QString text(QAccessible::Text kind) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: read-only text without selection or cursor.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    const StatusArea &Area() const;
};
