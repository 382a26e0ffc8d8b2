#include "PictureBox.h"

#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    // A press dragged off the picture before release is not a click; nor is one whose press
    // could not take the focus, because the check of the entry box being left failed and put
    // the focus back there.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        hasFocus())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A tab stop shows where the focus is.
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
