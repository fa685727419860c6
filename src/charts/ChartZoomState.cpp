/*
 * Holds zoom levels and window side by side; changing a level leaves the window alone, so callers
 * set both.
 */
#include "charts/ChartZoomState.h"

bool ChartZoomState::levelIn(bool xAxis)
{
    int &level = xAxis ? mLevelX : mLevelY;
    const int next = ChartZoom::levelIn(level);
    if (next == level)
        return false;
    level = next;
    return true;
}

int ChartZoomState::levelOut(bool xAxis)
{
    int &level = xAxis ? mLevelX : mLevelY;
    level = ChartZoom::levelOut(level);
    return level;
}

// Same result as panX at 100: with a new extent of 0 to 200, a window 50 to 75 becomes 175 to 200.
void ChartZoomState::followNewestX(const ChartZoom::Limits &extent)
{
    mExtent = extent;
    const double span = mWindow[1] - mWindow[0];
    mWindow[0] = mExtent[0] + ((mExtent[1] - mExtent[0]) - span);
    mWindow[1] = mWindow[0] + span;
}
