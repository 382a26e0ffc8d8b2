/*
 * Turns mouse, wheel and key input on a chart view into changes of a shared PlotView and into
 * signals. Screen points become data through PlotArea and ToData, which read the view's current
 * ranges. Every change goes through Changed, which emits ViewChanged and, while the pointer is
 * known, reports its time again, so the readout follows the new ranges. A drag is held in m_drag
 * from press to release, as a pan or a rubber band.
 */
#include "plot/PlotChartView.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One notch of the wheel, or one key press, zooms by a quarter.
constexpr double ZoomStep = 0.8;
// An arrow key moves the view by a tenth of its span.
constexpr double PanStep = 0.1;
// A band smaller than this is a click, not a rectangle.
constexpr int LeastBand = 4;

// Left as Qt has it, a chart view is an unnamed client area: a screen reader says "filler".
QAccessibleInterface *ChartAccessible(const QString &className, QObject *object) {
    // Qt asks each installed factory in turn, and a null answer leaves the object to the other
    // factories; only this view is answered.
    auto *view = qobject_cast<PlotChartView *>(object);
    if (className != QLatin1String("PlotChartView") || !view)
        return nullptr;
    return new QAccessibleWidget(view, QAccessible::Chart);
}

} // namespace

PlotChartView::PlotChartView(QChart *chart, PlotView &view, QWidget *parent)
    : QChartView(chart, parent)
    , m_view(view)
    , m_band(new QRubberBand(QRubberBand::Rectangle, viewport())) {
    // StrongFocus lets the view take keys after a tab or a click. Tracking on both the view and
    // its viewport brings moves with no button held, so the readout follows hovering.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // The right button drags a band; no context menu comes in its way.
    setContextMenuPolicy(Qt::NoContextMenu);
    // NoDrag stops QGraphicsView from scrolling the scene itself; drags move the view through
    // PlotView instead.
    setDragMode(QGraphicsView::NoDrag);
    // A function-local static is set up only once, so the factory is installed once per process,
    // by the first view made.
    static const bool exposed = [] {
        QAccessible::installFactory(ChartAccessible);
        return true;
    }();
    Q_UNUSED(exposed);
}

QRectF PlotChartView::PlotArea() const {
    // plotArea is in chart coordinates: mapping it to the scene and then to the viewport gives the
    // coordinates that mouse events use.
    const QRectF area = chart()->mapRectToScene(chart()->plotArea());
    return mapFromScene(area).boundingRect();
}

QPointF PlotChartView::ToData(const QPointF &position) const {
    const QRectF area = PlotArea();
    const PlotRange &time = m_view.Time();
    const PlotRange &value = m_view.Value();
    // A linear map where screen y grows downward, so the top edge is value.high. With time 0..100,
    // area left 50 and width 200, x = 150 gives time 50.
    return {time.low + (position.x() - area.left()) / area.width() * time.Span(),
            value.high - (position.y() - area.top()) / area.height() * value.Span()};
}

void PlotChartView::ZoomTime(double notches) {
    const PlotRange &time = m_view.Time();
    // One notch in passes a factor of 0.8, one notch out 1.25; the anchor is the middle of the
    // range.
    m_view.ZoomTime(std::pow(ZoomStep, notches), time.low / 2 + time.high / 2);
    Changed();
}

void PlotChartView::ZoomValue(double notches) {
    const PlotRange &value = m_view.Value();
    m_view.ZoomValue(std::pow(ZoomStep, notches), value.low / 2 + value.high / 2);
    Changed();
}

void PlotChartView::ShowAll() {
    m_view.ShowAll();
    Changed();
}

void PlotChartView::Changed() {
    emit ViewChanged();
    // The pointer has not moved, but the data under it has.
    if (m_pointer)
        TellPointer(*m_pointer);
}

void PlotChartView::TellPointer(const QPointF &position) {
    // Kept even outside the plot area, so that Changed can test it again after the view moves.
    m_pointer = position;
    if (PlotArea().contains(position))
        emit PointerAt(ToData(position).x());
    else
        emit PointerLeft();
}

bool PlotChartView::event(QEvent *event) {
    // Escape ends a band being drawn before it closes the window.
    if (event->type() == QEvent::ShortcutOverride && m_drag == Drag::Band &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QChartView::event(event);
}

void PlotChartView::SetName(const QString &name) {
    m_name = name;
    // While the view has the focus, the name waits until focusInEvent or focusOutEvent calls
    // ShowName.
    if (!hasFocus())
        ShowName();
}

void PlotChartView::ShowName() {
    if (accessibleName() != m_name)
        setAccessibleName(m_name);
}

// The focus event comes before assistive technologies are told of the focus, so they meet the
// chart under its current name.
void PlotChartView::focusInEvent(QFocusEvent *event) {
    ShowName();
    QChartView::focusInEvent(event);
}

void PlotChartView::focusOutEvent(QFocusEvent *event) {
    ShowName();
    QChartView::focusOutEvent(event);
}

void PlotChartView::wheelEvent(QWheelEvent *event) {
    // angleDelta counts eighths of a degree, and a usual notch is 120, which gives 1.0. A finer
    // wheel giving 60 zooms by half a notch.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely sideways scroll gives 0. An area without width, before the first layout, would
    // divide by zero in ToData; the negated test also turns away NaN.
    if (notches == 0 || !(PlotArea().width() > 0))
        return;
    const QRectF area = PlotArea();
    // Clamped into the area, so a wheel over the axis labels still zooms around a point inside the
    // ranges shown.
    const QPointF inside(std::clamp(event->position().x(), area.left(), area.right()),
                         std::clamp(event->position().y(), area.top(), area.bottom()));
    const QPointF anchor = ToData(inside);
    const double factor = std::pow(ZoomStep, notches);
    if (event->modifiers() & Qt::ControlModifier)
        m_view.ZoomValue(factor, anchor.y());
    else
        m_view.ZoomTime(factor, anchor.x());
    event->accept();
    Changed();
}

void PlotChartView::mousePressEvent(QMouseEvent *event) {
    // A right press, or a left press with Shift, starts a band. A plain left press starts a pan.
    // Any other button goes to the base view.
    const bool band = event->button() == Qt::RightButton ||
                      (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (!band && event->button() != Qt::LeftButton)
        return QChartView::mousePressEvent(event);
    m_drag = band ? Drag::Band : Drag::Pan;
    m_dragFrom = event->position();
    if (band) {
        // The band starts empty at the press and grows in mouseMoveEvent.
        m_band->setGeometry(QRect(m_dragFrom.toPoint(), QSize()));
        m_band->show();
    } else {
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void PlotChartView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    if (m_drag == Drag::Band) {
        m_band->setGeometry(QRectF(m_dragFrom, position).normalized().toRect());
    } else if (m_drag == Drag::Pan) {
        const QRectF area = PlotArea();
        const QPointF moved = position - m_dragFrom;
        // Each move pans by the distance since the last event and then moves the origin, so the
        // steps add up. Dragging right moves the data right, hence the negative time shift. With
        // width 200 over a 100 s span, 20 px right pans by -10 s.
        m_dragFrom = position;
        m_view.Pan(-moved.x() / area.width() * m_view.Time().Span(),
                   moved.y() / area.height() * m_view.Value().Span());
        Changed();
    }
    // The pointer is reported on every move, during drags too.
    TellPointer(position);
    event->accept();
}

void PlotChartView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_drag == Drag::Band) {
        m_band->hide();
        const QRectF band = QRectF(m_dragFrom, event->position()).normalized();
        // A band with either side under LeastBand pixels counts as a click and zooms nothing.
        if (band.width() >= LeastBand && band.height() >= LeastBand) {
            const QPointF from = ToData(band.topLeft());
            const QPointF to = ToData(band.bottomRight());
            // Screen y runs downward, so the bottom corner gives the low value and the top corner
            // the high one.
            m_view.ZoomTo({from.x(), to.x()}, {to.y(), from.y()});
            Changed();
        }
    }
    // A drag of either kind ends here. A release with no drag goes to the base view.
    if (m_drag != Drag::None) {
        viewport()->unsetCursor();
        m_drag = Drag::None;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void PlotChartView::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    ShowAll();
}

void PlotChartView::keyPressEvent(QKeyEvent *event) {
    const PlotRange &time = m_view.Time();
    const PlotRange &value = m_view.Value();
    // Dropping the keypad flag lets the keypad's arrows, Home and End act as the main keys do.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto cursor = [&](CursorStep step) {
        event->accept();
        emit CursorKey(step);
    };
    // Unmodified keys only emit CursorKey; the receiver moves the cursor.
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            return cursor(CursorStep::Previous);
        case Qt::Key_Right:
            return cursor(CursorStep::Next);
        case Qt::Key_Home:
            return cursor(CursorStep::First);
        case Qt::Key_End:
            return cursor(CursorStep::Last);
        case Qt::Key_PageUp:
            return cursor(CursorStep::ScreenBack);
        case Qt::Key_PageDown:
            return cursor(CursorStep::ScreenOn);
        default:
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Only Ctrl alone pans the time; Left or Right with any other modifiers goes to the base
        // view.
        if (modifiers != Qt::ControlModifier)
            return QChartView::keyPressEvent(event);
        m_view.Pan((event->key() == Qt::Key_Left ? -PanStep : PanStep) * time.Span(), 0);
        break;
    case Qt::Key_Up:
        // Up and Down pan the values by a tenth of their span, whatever the modifiers.
        m_view.Pan(0, PanStep * value.Span());
        break;
    case Qt::Key_Down:
        m_view.Pan(0, -PanStep * value.Span());
        break;
    case Qt::Key_Escape:
        // Escape with no band being drawn goes on, so a window's shortcut on Escape can still act.
        if (m_drag != Drag::Band)
            return QChartView::keyPressEvent(event);
        m_band->hide();
        m_drag = Drag::None;
        event->accept();
        return;
    default:
        return QChartView::keyPressEvent(event);
    }
    // Only the pan cases that break out of the switch reach this point.
    event->accept();
    Changed();
}

void PlotChartView::leaveEvent(QEvent *event) {
    // Forgetting the pointer keeps Changed from reporting a stale position after the mouse has
    // gone.
    m_pointer.reset();
    emit PointerLeft();
    QChartView::leaveEvent(event);
}
