// When the next receive step of a loop-back runs: at once, unless the direct display has just
// taken a flood's block; then no sooner than the spacing (or the refresh interval) after it.
#include "receive/ReceiveRules.h"

#include <gtest/gtest.h>

namespace {

TEST(LoopbackStepDelay, WaitsOnlyAfterAFloodBlockOfTheDirectDisplay)
{
    using ReceiveRules::directStepSpacingMs;
    struct Case
    {
        bool direct;
        bool lastLarge;
        int refresh;
        qint64 sinceLast;
        int delay;
    };
    const Case cases[] = {
        {false, true, 100, 0, 0},                      // the full redraw waits anyway
        {true, false, 100, 0, 0},                      // small blocks: at once
        {true, true, 100, 0, directStepSpacingMs},     // a flood: the spacing
        {true, true, 100, 5, directStepSpacingMs - 5}, // what is left of it
        {true, true, 100, directStepSpacingMs, 0},     // past it
        {true, true, 100, 100000, 0},                  // long ago
        {true, true, 5, 0, 5},                         // a shorter refresh interval
        {true, true, 5, 2, 3},
        {true, true, 0, 0, 0},    // refresh at every turn
        {true, true, 100, -7, 0}, // no step before: at once
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReceiveRules::loopbackStepDelay(c.direct, c.lastLarge, c.refresh, c.sinceLast),
                  c.delay)
            << c.direct << c.lastLarge << " " << c.refresh << " " << c.sinceLast;
}

} // namespace
