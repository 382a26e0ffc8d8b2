#include "plot/WindowGeometry.h"

#include "common/KeepInReach.h"
#include "plot/PlotSettings.h"
#include "record/PlotPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const QString GeometryKey = QStringLiteral("plot-window/geometry");
// Where a second window opens relative to one already there.
constexpr int Cascade = 32;

QRect AvailableArea(const QWidget *owner) {
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void PlaceWindow(QWidget &window, const QWidget *owner) {
    // restoreGeometry brings a place that is no longer on a screen back onto one.
    // The frame's size where the window system already tells it (a window manager may add its
    // own later).
    const QSize frame = window.frameGeometry().size() - window.size();
    if (!window.restoreGeometry(PlotSetting(GeometryKey).toByteArray())) {
        const QRect placed =
            PlotPlacement(owner ? owner->frameGeometry() : QRect(), window.size() + frame,
                          AvailableArea(owner), owner ? ControlsInReach(*owner) : QRect());
        window.resize(placed.size() - frame);
        window.move(placed.topLeft());
    }
    // A window opened while another plot window stands there goes a step down and right.
    const QRect area = AvailableArea(owner);
    const auto taken = [&window](const QPoint &place) {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget *other) {
            return other != &window && other->isVisible() &&
                   other->objectName() == window.objectName() && other->pos() == place;
        });
    };
    QPoint place = window.pos();
    for (int step = 0; step < 10 && taken(place); ++step)
        place += QPoint(Cascade, Cascade);
    const QSize size = window.size() + frame;
    place.setX(
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    place.setY(
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window.move(place);
}

void RememberWindow(const QWidget &window) {
    KeepPlotSetting(GeometryKey, window.saveGeometry());
}
