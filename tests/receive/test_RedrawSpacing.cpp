// How far apart full redraws come: the refresh interval, and after a long redraw a pause a few
// times as long as it took, so that a flood into a large buffer leaves the window time to receive.
#include "receive/ReceiveRules.h"

#include <gtest/gtest.h>

namespace {

TEST(RedrawSpacing, ALongRedrawIsFollowedByAPauseAFewTimesAsLong)
{
    struct Case
    {
        int refresh;
        qint64 cost;
        qint64 pause;
        qint64 spacing;
    };
    const Case cases[] = {
        {100, 0, 0, 100},     // no redraw yet, or a quick one
        {100, 9, 0, 100},     // short: the refresh interval alone
        {100, 10, 40, 100},   // long, but its pause is within the interval
        {100, 30, 120, 120},  // a megabyte's redraw: the pause rules
        {100, 80, 320, 320},  // the same on a loaded machine
        {500, 80, 320, 500},  // a longer interval still holds
        {0, 5, 0, 0},         // redraw at every turn
        {0, 25, 100, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReceiveRules::pauseAfterRedraw(c.cost), c.pause) << c.cost;
        EXPECT_EQ(ReceiveRules::redrawSpacing(c.refresh, c.cost), c.spacing)
            << c.refresh << " " << c.cost;
    }
}

} // namespace
