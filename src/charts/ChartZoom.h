#pragma once

#include <array>
#include <optional>

// The chart's zoom and pan arithmetic. The extent (G0..G3: lowest and highest X, lowest and
// highest Y) is what the last rebuild fitted; the window (Z0..Z3) is the part a zoomed axis
// shows. Scroll values run 0 to 100: X 100 is the newest data, Y 0 the top of the extent.
namespace ChartZoom {

using Limits = std::array<double, 4>;

// Zoom levels double per step up to this and halve down to 1.
constexpr int kMostLevel = 1 << 20;

struct Bar
{
    int value = 0;
    int minimum = 0;
    int maximum = 100;
};

// What a zoom step leaves: the new window, the scroll values (X none while the bar stays at its
// maximum to go on following the newest data) and the page steps.
struct Step
{
    Limits window{};
    std::optional<int> xValue;
    int yValue = 50;
    int xPageStep = 100;
    int yPageStep = 100;
};

// Zoom step codes: 0 out X, 1 in X, 2 out Y, 3 in Y; any other leaves the window as it is and
// only recomputes the bars. Divisions by an empty free room or span leave a bar where it is.
Step zoom(int code, const Limits &extent, const Limits &window, const Bar &x, const Bar &y);

// The window after a scroll bar moved to value: panned along its axis, span kept.
Limits panX(const Limits &extent, const Limits &window, int value);
Limits panY(const Limits &extent, const Limits &window, int value);

// The zoom level after one step in or out (capped, never below 1).
int levelIn(int level);
int levelOut(int level);

// What one wheel event over the chart does. Deltas count wheel steps, positive when the wheel
// turns away from the user: with Ctrl that zooms in (vertical Y, with Shift X; horizontal X),
// without Ctrl it moves towards the newer data along X (horizontal, or vertical with Shift) and
// up along Y (vertical). One event makes at most one zoom step per axis.
struct Wheel
{
    int zoomX = 0; // +1 in, -1 out
    int zoomY = 0;
    int scrollX = 0; // added to the X bar's value
    int scrollY = 0; // added to the Y bar's value
    bool refresh = false;
};
Wheel wheel(bool control, bool shift, int deltaX, int deltaY, bool hasTraces);

} // namespace ChartZoom
