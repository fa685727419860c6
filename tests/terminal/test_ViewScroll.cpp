#include "terminal/ViewScroll.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewScroll, SmartPauseFollowsTheDistanceFromTheNewestData)
{
    const struct
    {
        bool paused;
        int cur;
        int last;
        std::optional<bool> wanted;
    } cases[] = {
        {false, 5, 10, true},          // scrolled back: pause
        {false, 10, 10, std::nullopt}, // at the newest data: goes on
        {false, 0, -1, std::nullopt},  // an empty view after a clear
        {true, 10, 10, false},         // back at the newest data: resume
        {true, 12, 10, false},         {true, 5, 10, std::nullopt}, // still back: stays paused
        {true, 0, 0, std::nullopt}, // a view without a bar to scroll never resumes by it
    };
    for (const auto &c : cases) {
        ViewScroll scroll;
        scroll.setLastScrollPos(c.last);
        scroll.setCurScrollPos(c.cur);
        EXPECT_EQ(scroll.pauseWanted(c.paused), c.wanted)
            << c.paused << " " << c.cur << " " << c.last;
    }
}

TEST(ViewScroll, FormattingIsDueOnlyAfterTheViewMoved)
{
    ViewScroll scroll;
    EXPECT_EQ(scroll.LastScrollPos(), -1);
    scroll.setNewest(40);
    EXPECT_EQ(scroll.LastScrollPos(), 40);
    scroll.setCurScrollPos(40);
    EXPECT_FALSE(scroll.movedSinceFormatting());
    scroll.setCurScrollPos(12);
    EXPECT_TRUE(scroll.movedSinceFormatting());
    scroll.markFormatted();
    EXPECT_FALSE(scroll.movedSinceFormatting());
    EXPECT_EQ(scroll.PreviousScrollPos(), 12);
}

} // namespace
