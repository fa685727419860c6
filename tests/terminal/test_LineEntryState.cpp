/*
 * Checks that typed text becomes the current line until a history line is followed, and does so
 * again once the index is reset.
 */
#include "terminal/LineEntryState.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEntryState, TypingIsKeptOnlyWhileNoHistoryLineIsShown)
{
    LineEntryState entry;
    EXPECT_EQ(entry.TXHistoryIndex(), -1);
    entry.typed("AT");
    EXPECT_EQ(entry.CurrentLine(), "AT");
    entry.follow(2, "AT");
    entry.typed("ATZ from the history line");
    EXPECT_EQ(entry.CurrentLine(), "AT");
    entry.resetIndex();
    entry.typed("ATI");
    EXPECT_EQ(entry.CurrentLine(), "ATI");
}

} // namespace
