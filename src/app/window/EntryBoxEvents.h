// The LostFocus and Enter key events of the four entry boxes, as the entry validation expects
// them: leaving a box counts only when the user left it, and Enter is taken by the check.
#pragma once

#include "common/EntryView.h"

#include <QHash>
#include <QObject>

#include <functional>

class QLineEdit;

class EntryBoxEvents : public QObject {
    Q_OBJECT
public:
    // movesFocus: true while the program itself moves the focus, which is no user's leaving.
    EntryBoxEvents(const QHash<QLineEdit *, EntryBox> &boxes, std::function<bool()> movesFocus,
                   QObject *parent = nullptr);

signals:
    void LostFocus(EntryBox box);
    void EnterPressed(EntryBox box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keyed by the object, not the line edit: events still come while a box is being destroyed.
    QHash<const QObject *, EntryBox> m_boxes;
    std::function<bool()> m_movesFocus;
};
