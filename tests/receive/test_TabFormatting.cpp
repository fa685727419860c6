/*
 * Checks the expansion of TABs to column stops, the replacement of space runs by TABs, and the
 * helper that makes the spaces. Columns are counted per line and per character, not per byte,
 * unless the text is in a single-byte encoding.
 */
#include "receive/TabFormatting.h"

#include <gtest/gtest.h>

using namespace TabFormatting;

TEST(TabFormatting, ExpandsToColumnStops)
{
    // With width 8, "ab" ends at column 2 and gets six spaces; eight letters end on a stop and get
    // a full eight. A width of 0 or less drops the TAB.
    const struct
    {
        QByteArray in;
        int width;
        QByteArray out;
    } cases[] = {
        {"ab\tc", 8, "ab      c"},
        {"\tx", 8, "        x"},
        {"abcdefgh\tx", 8, "abcdefgh        x"},
        {"abcdef\n\tx", 4, "abcdef\n    x"},
        {"a\tb\tc", 4, "a   b   c"},
        {"a\tb", 0, "ab"},
        {"a\tb", -3, "ab"},
        {"\xc3\xa9\tx", 4, "\xc3\xa9   x"}, // a two-byte character is one column
        {"a\r\nb\rc\nd", 8, "a\nb\nc\nd"},
        {"", 8, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTABtext(c.in, c.width), c.out) << c.in.constData() << " width " << c.width;
}

TEST(TabFormatting, SingleByteEncodingCountsEveryByte)
{
    EXPECT_EQ(FormatTABtext("\xb0\tx", 4, false), "\xb0   x");
    // Read as UTF-8, B0 is a continuation byte and takes no column, so the TAB needs four spaces
    // instead of three.
    EXPECT_EQ(FormatTABtext("\xb0\tx", 4, true), "\xb0    x");
}

TEST(TabFormatting, ReplacesRunsOfSpaces)
{
    // A run at least as long as the threshold becomes one TAB, however long it is.
    const struct
    {
        QByteArray in;
        int threshold;
        QByteArray out;
    } cases[] = {
        {"a  b", 3, "a  b"},      {"a   b", 3, "a\tb"},  {"a       b", 3, "a\tb"},
        {"a b  c", 1, "a\tb\tc"}, {"a   b", 0, "a   b"}, {"a   b", -2, "a   b"},
        {"   x   ", 2, "\tx\t"},  {"", 2, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceSpaces(c.in, c.threshold), c.out) << c.in.constData();
}

TEST(TabFormatting, SpacesOfAnyLength)
{
    EXPECT_EQ(Spaces(0), QByteArray());
    EXPECT_EQ(Spaces(-1), QByteArray());
    EXPECT_EQ(Spaces(8), QByteArray(8, ' '));
    EXPECT_EQ(Spaces(9), QByteArray(9, ' '));
    EXPECT_EQ(Spaces(100), QByteArray(100, ' '));
}
