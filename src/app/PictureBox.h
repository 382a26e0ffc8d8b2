// A picture that reacts to a click, like the instrument picture that opens the control panel.
#pragma once

#include <QLabel>

class PictureBox : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
