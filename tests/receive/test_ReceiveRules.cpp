/*
 * Checks the small decisions made for received data, each as a plain function call with fixed
 * numbers. The functions get the bytes, flags, sizes and times they need as arguments, so no
 * window, clock or port takes part. Most cases sit on both sides of a limit, so a changed
 * comparison shows up here.
 */
#include "receive/ReceiveRules.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ReceiveRules;

TEST(ReceiveRules, ClearingCodeKeepsWhatFollowsItsLastOccurrence)
{
    const struct
    {
        QByteArray data;
        QByteArray code;
        bool found;
        QByteArray rest;
    } cases[] = {
        {"AB\x0c"
         "CD",
         "\x0c", true, "CD"},
        {"a\x1b[2Jb\x1b[2Jc", "\x1b[2J", true, "c"},
        {"text\x0c", "\x0c", true, ""},
        {"no code", "\x0c", false, "no code"},
        {"abc", "", false, "abc"},
    };
    for (const auto &c : cases) {
        // cutAfterLastCode edits its argument in place, so each row works on a copy and the table
        // stays usable for the failure message.
        QByteArray data = c.data;
        EXPECT_EQ(cutAfterLastCode(data, c.code), c.found) << c.data.toHex().constData();
        EXPECT_EQ(data, c.rest);
    }
}

TEST(ReceiveRules, UpdateAndHomeConditions)
{
    EXPECT_TRUE(updatesDisplay("abc", false, false));
    EXPECT_FALSE(updatesDisplay("abc", true, false));
    EXPECT_TRUE(updatesDisplay("ab\x04", true, false));
    // The EOT byte counts only with the first flag set; here just the second one is, so the
    // display waits.
    EXPECT_FALSE(updatesDisplay("ab\x04", false, true));
    EXPECT_TRUE(updatesDisplay("x\x1b[;F", true, true));

    EXPECT_FALSE(homesDisplay("a\x03", false, false));
    EXPECT_TRUE(homesDisplay("a\x03", true, false));
    EXPECT_TRUE(homesDisplay("\x1b[;H", false, true));
    EXPECT_FALSE(homesDisplay("\x1b[;F", true, true));
}

TEST(ReceiveRules, CaptureLabel)
{
    EXPECT_EQ(captureLabel(1), "Received 1 Byte:");
    EXPECT_EQ(captureLabel(5), "Received 5 Bytes:");
}

TEST(ReceiveRules, SelectionFollowsDroppedBytes)
{
    // Both ends move back by 15: 20 becomes 5, while 10 would fall before the text and becomes -1.
    EXPECT_EQ(shiftSelection({10, 20}, 15), (Selection{-1, 5}));
    EXPECT_EQ(shiftSelection({10, 20}, 0), (Selection{10, 20}));
    EXPECT_EQ(shiftSelection({-1, -1}, 3), (Selection{-1, -1}));
}

TEST(ReceiveRules, DirectDisplayTrim)
{
    EXPECT_EQ(trimBeforeAppend(1500, 600, 1000), 1100);
    // 1500 + 300 is over 1000 yet nothing is cut, whereas 1500 + 600 above is cut back to exactly
    // 1000.
    EXPECT_EQ(trimBeforeAppend(1500, 300, 1000), 0);
    EXPECT_EQ(trimBeforeAppend(700, 2500, 1000), 700); // the block alone is longer
}

TEST(ReceiveRules, PauseStoreHoldsAtLeast16MBAndFourTimesTheView)
{
    EXPECT_EQ(pauseStoreLimit(1), 16 << 20);
    EXPECT_EQ(pauseStoreLimit(10000), 16 << 20);
    EXPECT_EQ(pauseStoreLimit(4 << 20), 16 << 20);
    EXPECT_EQ(pauseStoreLimit(10 << 20), qsizetype(40) << 20);
    EXPECT_EQ(pauseStoreLimit(INT_MAX), qsizetype(INT_MAX) * 4); // no overflow
}

TEST(ReceiveRules, ReceiveSoundRestartsAfter66ms)
{
    EXPECT_TRUE(restartReceiveSound(false, 1000, 990));
    EXPECT_FALSE(restartReceiveSound(true, 1050, 1000));
    // Exactly 66 ms is still too soon; 67 ms is enough.
    EXPECT_FALSE(restartReceiveSound(true, 1066, 1000));
    EXPECT_TRUE(restartReceiveSound(true, 1067, 1000));
}
