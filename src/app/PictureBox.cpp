#include "PictureBox.h"

#include <QMouseEvent>

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    // A press dragged off the picture before release is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
