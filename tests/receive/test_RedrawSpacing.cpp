// How far apart full redraws come: the refresh interval, and after a large redraw a pause a few
// times as long as it took, so that a flood into a large buffer leaves the window time to receive.
#include "receive/ReceiveRules.h"

#include <gtest/gtest.h>

namespace {

TEST(RedrawSpacing, ALargeRedrawIsFollowedByAPauseAFewTimesAsLong)
{
    struct Case
    {
        int refresh;
        qint64 clock;
        qint64 cpu;
        qint64 pause;
        qint64 spacing;
    };
    const Case cases[] = {
        {100, 0, 0, 0, 100},     // no redraw yet, or a quick one
        {100, 9, 9, 0, 100},     // small: the refresh interval alone
        {100, 60, 3, 0, 100},    // small, stretched by a loaded machine: not paced
        {100, 10, 10, 40, 100},  // large, but its pause is within the interval
        {100, 30, 25, 120, 120}, // a megabyte's redraw: the pause rules
        {100, 80, 25, 320, 320}, // the same on a loaded machine: longer
        {500, 80, 25, 320, 500}, // a longer interval still holds
        {0, 5, 5, 0, 0},         // redraw at every turn
        {0, 25, 20, 100, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReceiveRules::pauseAfterRedraw(c.clock, c.cpu), c.pause)
            << c.clock << " " << c.cpu;
        EXPECT_EQ(ReceiveRules::redrawSpacing(c.refresh, c.clock, c.cpu), c.spacing)
            << c.refresh << " " << c.clock << " " << c.cpu;
    }
}

} // namespace
