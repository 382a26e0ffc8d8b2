#include "record/PlotView.h"

#include <algorithm>
#include <cmath>

namespace {

// An axis that shows `shown` stays as it is for `wanted` when it holds it and is at most `slack`
// times as wide.
bool Keeps(const PlotRange &shown, const PlotRange &wanted, double slack) {
    return shown.low <= wanted.low && wanted.high <= shown.high &&
           shown.Span() <= slack * wanted.Span();
}

// The range with its span brought within [least, most] around its middle.
PlotRange Bounded(const PlotRange &range, double least, double most) {
    const double span = std::clamp(range.Span(), least, most);
    if (span == range.Span())
        return range;
    const double middle = range.low / 2 + range.high / 2;
    return {middle - span / 2, middle + span / 2};
}

constexpr double MostValueSpan = 1e15;

double LeastValueSpan(const PlotRange &range) {
    return std::max(1e-15, 1e-9 * std::max(std::abs(range.low), std::abs(range.high)));
}

PlotRange Zoomed(const PlotRange &range, double factor, double anchor) {
    return {anchor - (anchor - range.low) * factor, anchor + (range.high - anchor) * factor};
}

} // namespace

void PlotView::Follow(const PlotRange &times, const PlotRange &values) {
    m_times = times;
    m_values = values;
    if (m_followTime)
        FitTime(false);
    if (m_followValue)
        FitValue(false);
}

void PlotView::ShowAll() {
    m_followTime = true;
    m_followValue = true;
    FitTime(true);
    FitValue(true);
}

void PlotView::FitTime(bool always) {
    // A single instant still gets a minute around it; the first reading's marker a little room,
    // the latest readings room to come.
    PlotRange wanted = m_times;
    if (wanted.Span() < 1000)
        wanted = {wanted.low - 30000, wanted.high + 30000};
    if (always || !Keeps(m_time, wanted, 1.5))
        m_time = {wanted.low - wanted.Span() / 50, wanted.high + wanted.Span() / 10};
}

void PlotView::FitValue(bool always) {
    const double margin = m_values.Span() > 0 ? m_values.Span() * 0.05
                                              : std::max(std::abs(m_values.high) * 0.01, 1e-9);
    const PlotRange wanted{m_values.low - margin, m_values.high + margin};
    if (always || !Keeps(m_value, wanted, 4))
        m_value = wanted;
}

void PlotView::SetTime(const PlotRange &range) {
    m_followTime = false;
    m_time = Bounded(range, MinimumTimeSpan, MaximumTimeSpan);
}

void PlotView::SetValue(const PlotRange &range) {
    m_followValue = false;
    m_value = Bounded(range, LeastValueSpan(range), MostValueSpan);
}

void PlotView::ZoomTime(double factor, double anchor) {
    // Held at the limits here, so that the anchor keeps its place there too.
    const double span = m_time.Span();
    SetTime(
        Zoomed(m_time, std::clamp(factor, MinimumTimeSpan / span, MaximumTimeSpan / span), anchor));
}

void PlotView::ZoomValue(double factor, double anchor) {
    const double span = m_value.Span();
    SetValue(Zoomed(
        m_value, std::clamp(factor, LeastValueSpan(m_value) / span, MostValueSpan / span), anchor));
}

void PlotView::Pan(double time, double value) {
    if (time != 0)
        SetTime({m_time.low + time, m_time.high + time});
    if (value != 0)
        SetValue({m_value.low + value, m_value.high + value});
}

void PlotView::ZoomTo(const PlotRange &time, const PlotRange &value) {
    SetTime({std::min(time.low, time.high), std::max(time.low, time.high)});
    SetValue({std::min(value.low, value.high), std::max(value.low, value.high)});
}

void PlotView::Reveal(double time, double value) {
    const auto shift = [](const PlotRange &range, double x) {
        const double inside = range.Span() / 20;
        if (x < range.low)
            return x - inside - range.low;
        if (x > range.high)
            return x + inside - range.high;
        return 0.0;
    };
    Pan(shift(m_time, time), shift(m_value, value));
}
