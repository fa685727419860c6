/*
 * Checks the zoom state of a chart: levels that step separately for X (true) and Y (false), and a
 * visible window that follows or pans over the data's extent, with limits ordered as X minimum, X
 * maximum, Y minimum, Y maximum.
 */
#include "charts/ChartZoomState.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartZoomState, LevelsStepPerAxisBetweenOneAndTheMost)
{
    ChartZoomState zoom;
    EXPECT_FALSE(zoom.zoomedX());
    EXPECT_TRUE(zoom.levelIn(true));
    EXPECT_EQ(zoom.GraphZoomLevelX(), 2);
    EXPECT_EQ(zoom.GraphZoomLevelY(), 1); // the other axis stays
    EXPECT_TRUE(zoom.zoomedX());
    EXPECT_FALSE(zoom.zoomedY());

    zoom.setGraphZoomLevelY(ChartZoom::kMostLevel);
    EXPECT_FALSE(zoom.levelIn(false)); // as far in as it goes
    EXPECT_EQ(zoom.GraphZoomLevelY(), ChartZoom::kMostLevel);

    EXPECT_EQ(zoom.levelOut(true), 1);
    EXPECT_EQ(zoom.levelOut(true), 1); // never below 1
    zoom.resetLevels();
    EXPECT_EQ(zoom.GraphZoomLevelY(), 1);
}

// The old window spans 40 - 20 = 20, so at the new end of 100 it starts at 80.
TEST(ChartZoomState, FollowingTheNewestDataMovesTheWindowToTheEndOfANewExtent)
{
    ChartZoomState zoom;
    zoom.setZoomLimits({20, 40, 1, 2});
    zoom.followNewestX({0, 100, 0, 10});
    EXPECT_EQ(zoom.GraphLimits(), (ChartZoom::Limits{0, 100, 0, 10}));
    EXPECT_EQ(zoom.ZoomLimits(), (ChartZoom::Limits{80, 100, 1, 2})); // span and Y kept
}

TEST(ChartZoomState, PanningMovesTheWindowWithinTheExtent)
{
    ChartZoomState zoom;
    zoom.setGraphLimits({0, 100, 0, 10});
    zoom.setZoomLimits({80, 100, 0, 10});
    zoom.panX(0);
    // The state must agree with the free function given the same extent and window.
    EXPECT_EQ(zoom.ZoomLimits(), ChartZoom::panX({0, 100, 0, 10}, {80, 100, 0, 10}, 0));
    EXPECT_EQ(zoom.ZoomLimits()[1] - zoom.ZoomLimits()[0], 20);
}

} // namespace
