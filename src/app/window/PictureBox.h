// A picture that reacts to a click, like the instrument picture that opens the control panel.
// It takes the focus on a click and by Tab, so the entry box being left is checked first; with
// the focus, Space and Enter act as a click, and assistive technologies see a button.
#pragma once

#include <QLabel>

class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // What a click does: takes the focus, then emits clicked unless the check of the entry box
    // being left kept the focus there.
    void Activate();

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
