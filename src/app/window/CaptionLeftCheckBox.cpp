/*
 * Paints a check box through the current style, with the indicator against the right edge and the
 * caption filling the space to its left. Any click inside the widget toggles it. The focus frame
 * hugs the caption's text rather than the whole widget.
 */
#include "app/window/CaptionLeftCheckBox.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

QRect CaptionLeftCheckBox::IndicatorRect() const {
    const int width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // Vertically centred: a 40-pixel-high control with a 16-pixel box puts the box at y 12.
    return QRect(this->width() - width, (this->height() - height) / 2, width, height);
}

QRect CaptionLeftCheckBox::CaptionRect() const {
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    // Ends one label spacing before the box, so long captions are clipped short of it.
    return QRect(0, 0, IndicatorRect().left() - spacing, height());
}

void CaptionLeftCheckBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    indicator.rect = IndicatorRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    QStyleOptionButton caption = option;
    caption.rect = CaptionRect();
    // Forced left-to-right so the caption stays on the left even in a right-to-left layout.
    caption.direction = Qt::LeftToRight;
    painter.drawControl(QStyle::CE_CheckBoxLabel, caption);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics()
                         .boundingRect(CaptionRect(), Qt::AlignLeft | Qt::AlignVCenter, text())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool CaptionLeftCheckBox::hitButton(const QPoint &position) const {
    return rect().contains(position);
}
