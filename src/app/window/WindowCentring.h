// Centres a window on the screen as a whole, frame included: once when it is shown, and again
// when it is first activated, because only then has the window manager given it its frame.
#pragma once

#include <QObject>

class QWidget;

class WindowCentring : public QObject {
public:
    explicit WindowCentring(QWidget &window);

    // Centres the shown window now and once more at its first activation.
    void CentreShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CentreFrame();

    QWidget &m_window;
    bool m_centreWhenActivated = false;
};
