// The chart as a tool: the wheel zooms the time around the pointer (Ctrl+wheel the values),
// dragging pans, Shift+drag or a right-button drag zooms into a rectangle, a double click shows
// all readings; Ctrl+Left and Ctrl+Right pan the time, Up and Down the values. It changes the
// plot's view and says so; it also says where the pointer is, for the readout, and which way
// the keyboard's cursor is to go. Assistive technologies see it as a chart.
#pragma once

#include "record/PlotCursor.h"
#include "record/PlotView.h"

#include <QChartView>

class QRubberBand;

class PlotChartView : public QChartView {
    Q_OBJECT
public:
    PlotChartView(QChart *chart, PlotView &view, QWidget *parent);

    // The view's time and value at a point of the viewport.
    QPointF ToData(const QPointF &position) const;
    // The plot area in viewport coordinates.
    QRectF PlotArea() const;

    // Zooms the time around the middle, as many notches of the wheel in (> 0) or out; shows all
    // readings again.
    void ZoomTime(double notches);
    // Zooms the values around the middle, as Ctrl+wheel does.
    void ZoomValue(double notches);
    void ShowAll();
    // The view as the plot redraws it, for instance after it followed the cursor.
    void Changed();
    // The chart's name for assistive technologies. While the chart has the focus it is held
    // back until the focus comes or goes: a screen reader speaks a focused object's every new
    // name, and a following plot would cut into each reading's announcement with its count.
    void SetName(const QString &name);

signals:
    // The user zoomed or panned.
    void ViewChanged();
    // The pointer is over the plot area at this time, or is not over it.
    void PointerAt(double time);
    void PointerLeft();
    // A cursor key was pressed.
    void CursorKey(CursorStep step);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Drag { None, Pan, Band };

    void TellPointer(const QPointF &position);
    void ShowName();

    PlotView &m_view;
    Drag m_drag = Drag::None;
    QPointF m_dragFrom;
    QRubberBand *m_band = nullptr;
    // Where the pointer was last seen over the viewport; none when it left.
    std::optional<QPointF> m_pointer;
    QString m_name;
};
