#pragma once

#include "charts/ChartZoom.h"

// How far the chart is zoomed: a level per axis (1 shows the whole axis), the extent the last
// rebuild fitted and the window a zoomed axis shows of it.
class ChartZoomState
{
public:
    int GraphZoomLevelX() const { return mLevelX; }
    int GraphZoomLevelY() const { return mLevelY; }
    void setGraphZoomLevelX(int level) { mLevelX = level; }
    void setGraphZoomLevelY(int level) { mLevelY = level; }
    bool zoomedX() const { return mLevelX > 1; }
    bool zoomedY() const { return mLevelY > 1; }
    // Both axes whole again.
    void resetLevels() { mLevelX = mLevelY = 1; }
    // One level in on an axis; false when it is as far in as it goes.
    bool levelIn(bool xAxis);
    // One level out on an axis (never below 1); returns the level now.
    int levelOut(bool xAxis);

    const ChartZoom::Limits &GraphLimits() const { return mExtent; }
    const ChartZoom::Limits &ZoomLimits() const { return mWindow; }
    void setGraphLimits(const ChartZoom::Limits &extent) { mExtent = extent; }
    void setZoomLimits(const ChartZoom::Limits &window) { mWindow = window; }
    // The window after a scroll bar moved to value, its span kept.
    void panX(int value) { mWindow = ChartZoom::panX(mExtent, mWindow, value); }
    void panY(int value) { mWindow = ChartZoom::panY(mExtent, mWindow, value); }
    // A new extent while the X window follows the newest data: the window moves to its end.
    void followNewestX(const ChartZoom::Limits &extent);

private:
    int mLevelX = 1;
    int mLevelY = 1;
    ChartZoom::Limits mExtent{};
    ChartZoom::Limits mWindow{};
};
