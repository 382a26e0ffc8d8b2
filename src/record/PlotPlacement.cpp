#include "record/PlotPlacement.h"

#include <QList>

#include <algorithm>

namespace {

// Room between the two windows, so that their edges do not look joined.
constexpr int Gap = 8;
// The least a plot is worth opening at, rather than over the main window.
constexpr QSize SmallestPlot(320, 240);

int Clamped(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

// A place for a plot of at most size within region, as near to (x, y) as the region allows;
// empty when the region cannot hold the smallest plot.
QRect Within(const QRect &region, const QSize &size, int x, int y) {
    const QSize fitted = size.boundedTo(region.size());
    if (fitted.width() < SmallestPlot.width() || fitted.height() < SmallestPlot.height())
        return {};
    return QRect(QPoint(Clamped(x, region.left(), region.right() + 1 - fitted.width()),
                        Clamped(y, region.top(), region.bottom() + 1 - fitted.height())),
                 fitted);
}

int Area(const QRect &rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

} // namespace

QRect PlotPlacement(const QRect &mainFrame, const QSize &size, const QRect &available,
                    const QRect &keepVisible) {
    const QSize fitted = size.boundedTo(available.size());
    const QRect right(QPoint(mainFrame.right() + 1 + Gap, available.top()),
                      available.bottomRight());
    const QRect left(available.topLeft(), QPoint(mainFrame.left() - 1 - Gap, available.bottom()));

    // Beside it, whole or smaller; else away from the controls to keep in reach. The larger
    // plot wins, the earlier on a tie.
    QList<QRect> places = {
        Within(right, fitted, right.left(), mainFrame.top()),
        Within(left, fitted, left.right() + 1 - fitted.width(), mainFrame.top())};
    if (!keepVisible.isEmpty()) {
        const int centredX = mainFrame.center().x() - fitted.width() / 2;
        const QRect above(available.topLeft(),
                          QPoint(available.right(), keepVisible.top() - 1 - Gap));
        const QRect below(QPoint(available.left(), keepVisible.bottom() + 1 + Gap),
                          available.bottomRight());
        const QRect leftOfKeep(available.topLeft(),
                               QPoint(keepVisible.left() - 1 - Gap, available.bottom()));
        const QRect rightOfKeep(QPoint(keepVisible.right() + 1 + Gap, available.top()),
                                available.bottomRight());
        places << Within(above, fitted, centredX, above.bottom() + 1 - fitted.height())
               << Within(below, fitted, centredX, below.top())
               << Within(leftOfKeep, fitted, leftOfKeep.right() + 1 - fitted.width(),
                         mainFrame.top())
               << Within(rightOfKeep, fitted, rightOfKeep.left(), mainFrame.top());
    }
    const auto best =
        std::max_element(places.cbegin(), places.cend(),
                         [](const QRect &a, const QRect &b) { return Area(a) < Area(b); });
    if (Area(*best) > 0)
        return *best;

    // No room anywhere: over the main window, centred on it.
    return QRect(
        QPoint(Clamped(mainFrame.center().x() - fitted.width() / 2, available.left(),
                       available.right() + 1 - fitted.width()),
               Clamped(mainFrame.top(), available.top(), available.bottom() + 1 - fitted.height())),
        fitted);
}
