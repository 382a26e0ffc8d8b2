#include "app/window/PictureBox.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// A button to assistive technologies, named by the label it is the buddy of, pressed as a click.
class PictureBoxAccessible : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(PictureBox *picture)
        : QAccessibleWidget(picture, QAccessible::Button) {}

    static QAccessibleInterface *Create(const QString &className, QObject *object) {
        if (className == QLatin1String("PictureBox"))
            return new PictureBoxAccessible(static_cast<PictureBox *>(object));
        return nullptr;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override {
        if (actionName == pressAction() && widget()->isEnabled())
            static_cast<PictureBox *>(widget())->Activate();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    QAccessible::installFactory(PictureBoxAccessible::Create);
}

void PictureBox::Activate() {
    setFocus(Qt::OtherFocusReason);
    if (hasFocus())
        emit clicked();
}

void PictureBox::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key opens the panel once, not again each time the key repeats.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (!event->isAutoRepeat())
                Activate();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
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
