// A picture that reacts to a click, like the instrument picture that opens the control panel.
// It takes the focus on a click and by Tab, so the entry box being left is checked first.
#pragma once

#include <QLabel>

class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
