#include "plot/ChartAxes.h"

#include "record/TimeTicks.h"
#include "record/ValueTicks.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Room a label needs along its axis, as a multiple of its own size.
constexpr double LabelSpacing = 1.8;

QCategoryAxis *NewAxis(QChart &chart, Qt::Alignment alignment) {
    auto *axis = new QCategoryAxis(&chart);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart.addAxis(axis, alignment);
    return axis;
}

} // namespace

ChartAxes::ChartAxes(QChart &chart)
    : m_chart(chart)
    , m_time(NewAxis(chart, Qt::AlignBottom))
    , m_value(NewAxis(chart, Qt::AlignLeft)) {}

void ChartAxes::Show(const PlotRange &time, const PlotRange &value, const QString &baseUnit) {
    const QRectF area = m_chart.plotArea();
    const Shown wanted{time, value, baseUnit, area.size()};
    if (wanted == m_shown)
        return;
    m_shown = wanted;
    const QFontMetrics metrics(m_time->labelsFont());
    // Before the first layout the plot area is empty: a window's worth of room then.
    const double width = area.width() > 0 ? area.width() : 600;
    const double height = area.height() > 0 ? area.height() : 360;
    const int timeTicks = std::max(
        2, int(width / (LabelSpacing * metrics.horizontalAdvance(QStringLiteral("00:00:00")))));
    const int valueTicks = std::max(2, int(height / (LabelSpacing * 1.5 * metrics.height())));

    SetTicks(*m_time, time, TimeTicks(time, timeTicks));
    const QString timeTitle = TimeAxisTitle(time);
    if (m_time->titleText() != timeTitle)
        m_time->setTitleText(timeTitle);

    const ValueAxisTicks values = ValueTicks(value, valueTicks, baseUnit);
    SetTicks(*m_value, value, values.ticks);
    const QString valueTitle = values.unit.isEmpty()
                                   ? QStringLiteral("Value")
                                   : QStringLiteral("Value (") + values.unit + QLatin1Char(')');
    if (m_value->titleText() != valueTitle)
        m_value->setTitleText(valueTitle);
}

void ChartAxes::SetTicks(QCategoryAxis &axis, const PlotRange &range,
                         const QList<AxisTick> &ticks) {
    if (axis.min() != range.low || axis.max() != range.high)
        axis.setRange(range.low, range.high);
    QList<AxisTick> shown;
    for (const QString &label : axis.categoriesLabels())
        shown.append({axis.endValue(label), label});
    // The axis keys its ticks by label, so a label that comes twice (the hour that a change to
    // winter time repeats) is told apart by invisible spaces.
    QList<AxisTick> wanted = ticks;
    for (qsizetype i = 1; i < wanted.size(); ++i) {
        while (std::any_of(wanted.cbegin(), wanted.cbegin() + i,
                           [&](const AxisTick &tick) { return tick.label == wanted.at(i).label; }))
            wanted[i].label += QChar(0x200B);
    }
    if (shown == wanted)
        return;
    for (const AxisTick &tick : std::as_const(shown))
        axis.remove(tick.label);
    // Each tick ends a category; the first begins below the range, out of sight.
    axis.setStartValue(range.low - range.Span());
    for (const AxisTick &tick : std::as_const(wanted))
        axis.append(tick.label, tick.position);
}
