// The stretch of time and values a plot shows, and how the user's tools change it. Each axis
// follows the readings (it shows them all, and new ones as they come) until the user zooms or
// pans it; from then on new readings leave it where it is, until "all" again.
#pragma once

#include "record/PlotRange.h"

class PlotView {
public:
    // Narrowest and widest spans: a tenth of a second to ten years, and values down to a
    // billionth of their size.
    static constexpr double MinimumTimeSpan = 100;
    static constexpr double MaximumTimeSpan = 10 * 366 * 86400e3;

    const PlotRange &Time() const { return m_time; }
    const PlotRange &Value() const { return m_value; }
    bool FollowsTime() const { return m_followTime; }
    bool FollowsValue() const { return m_followValue; }
    bool ShowsAll() const { return m_followTime && m_followValue; }

    // The times of the readings and the span of their values (thresholds included); a following
    // axis takes its range from them. It keeps its range while the readings fit it and it is
    // not far too wide, so that its labels do not change with every reading.
    void Follow(const PlotRange &times, const PlotRange &values);
    // Both axes follow the readings again, at once.
    void ShowAll();

    // factor < 1 zooms in; the anchor keeps its place on the screen.
    void ZoomTime(double factor, double anchor);
    void ZoomValue(double factor, double anchor);
    // Moves the view by the given time and value; an axis moved by 0 keeps following.
    void Pan(double time, double value);
    void ZoomTo(const PlotRange &time, const PlotRange &value);
    // Moves each axis that does not show the point just enough to show it, a twentieth of its
    // span inside the edge it crossed; an axis that shows it stays as it is.
    void Reveal(double time, double value);

private:
    void FitTime(bool always);
    void FitValue(bool always);
    void SetTime(const PlotRange &range);
    void SetValue(const PlotRange &range);

    PlotRange m_times{0, 0};
    PlotRange m_values{0, 0};
    PlotRange m_time;
    PlotRange m_value;
    bool m_followTime = true;
    bool m_followValue = true;
};
