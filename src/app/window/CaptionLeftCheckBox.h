// A check box with its caption on the left, starting at the control's left edge, and its box
// at the right edge.
#pragma once

#include <QCheckBox>

class CaptionLeftCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The whole control answers a click, caption included.
    bool hitButton(const QPoint &position) const override;

private:
    // Where the box and the caption are drawn.
    QRect IndicatorRect() const;
    QRect CaptionRect() const;
};
