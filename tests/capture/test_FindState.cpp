/*
 * Checks the search state by itself, without a window. start() sets the text and the starting
 * point, inPlain() or inHex() looks for a match from there and records it, and next() must be
 * called before the following search to move on. Plain searches record the match's first character
 * and wrap; hex searches record its last byte and do not.
 */
#include "capture/FindState.h"

#include <gtest/gtest.h>

namespace {

TEST(FindState, StartGoesBackToTheTopAndKeepsTheFormat)
{
    FindState find;
    find.setSearchFormat(1);
    find.setSearchString("old");
    find.setFindPos(8);
    find.start("41 42");
    EXPECT_EQ(find.SearchString(), "41 42");
    EXPECT_EQ(find.FindPos(), 0);
    EXPECT_EQ(find.SearchFormat(), 1);
}

TEST(FindState, PlainStepsFollowTheMatchesAndWrapOnce)
{
    FindState find;
    find.start("BC");
    const QString text = QStringLiteral("abcabc");
    // After the matches at 1 and 4 the third search wraps to 1.
    const qsizetype expected[] = {1, 4, 1};
    for (qsizetype first : expected) {
        const TextSearch::Result found = find.inPlain(text);
        ASSERT_TRUE(found.found);
        EXPECT_EQ(found.first, first);
        EXPECT_EQ(find.FindPos(), first);
        find.next();
    }
    find.start("x");
    EXPECT_FALSE(find.inPlain(text).found);
    EXPECT_EQ(find.FindPos(), 0);
}

TEST(FindState, TheHexViewReadsTheTextByItsFormat)
{
    // The literal is split because "\x01AB" would read A and B as further hex digits. The six
    // bytes are 01 41 42 02 41 42.
    const QByteArray data("\x01"
                          "AB\x02"
                          "AB",
                          6);
    const struct
    {
        int format;
        const char *pattern;
        qsizetype first;
        int findPosAfter; // the match's last byte
    } cases[] = {
        {0, "ab", 1, 2},
        {0, ".ab", 0, 2},
        {1, "41 42", 1, 2},
        {1, "02 41", 3, 4},
    };
    for (const auto &c : cases) {
        // A new object for each case, so no position is carried over from the case before.
        FindState find;
        find.setSearchFormat(c.format);
        find.start(c.pattern);
        const TextSearch::Result found = find.inHex(data, QLatin1Char('.'));
        ASSERT_TRUE(found.found) << c.pattern;
        EXPECT_EQ(found.first, c.first) << c.pattern;
        EXPECT_EQ(find.FindPos(), c.findPosAfter) << c.pattern;
    }
}

TEST(FindState, FindNextMovesPastTheLastHexMatch)
{
    FindState find;
    find.setSearchFormat(1);
    find.start("41");
    const QByteArray data("A-A", 3);
    EXPECT_EQ(find.inHex(data, QLatin1Char('.')).first, 0);
    find.next();
    EXPECT_EQ(find.inHex(data, QLatin1Char('.')).first, 2);
    find.next();
    EXPECT_FALSE(find.inHex(data, QLatin1Char('.')).found); // the hex view never wraps
}

} // namespace
