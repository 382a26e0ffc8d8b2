#include "record/PlotPlacement.h"

#include <algorithm>

namespace {

// Room between the two windows, so that their edges do not look joined.
constexpr int Gap = 8;

} // namespace

QRect PlotPlacement(const QRect &mainFrame, const QSize &size, const QRect &available) {
    const QSize fitted = size.boundedTo(available.size());
    int x = 0;
    if (mainFrame.right() + Gap + fitted.width() <= available.right())
        x = mainFrame.right() + 1 + Gap;
    else if (mainFrame.left() - Gap - fitted.width() >= available.left())
        x = mainFrame.left() - Gap - fitted.width();
    else
        x = mainFrame.center().x() - fitted.width() / 2;
    const int y = mainFrame.top();
    QRect placed(QPoint(x, y), fitted);
    placed.moveLeft(
        std::clamp(placed.left(), available.left(), available.right() + 1 - fitted.width()));
    placed.moveTop(
        std::clamp(placed.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return placed;
}
