/*
 * Checks the arithmetic that turns received text into rows for a drawn area. Text is split at line
 * endings, long lines are cut to a number of columns, and the last rows that fit are kept. The
 * columns and rows come from the size of the area and of a character, and sizes too small to be
 * useful must give harmless results.
 */
#include "receive/RasterLayout.h"

#include <gtest/gtest.h>

TEST(RasterLayout, SplitsAtEveryLineEnding)
{
    // CR LF counts as one ending, not two. An ending at the very end leaves an empty last line.
    EXPECT_EQ(RasterLayout::splitLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(RasterLayout::splitLines("a\n"), (QStringList{"a", ""}));
    EXPECT_EQ(RasterLayout::splitLines(""), (QStringList{""}));
}

TEST(RasterLayout, WrapsIntoFullPiecesAndARest)
{
    const QString line25(25, u'x');
    EXPECT_EQ(RasterLayout::wrapLine(line25, 10),
              (QStringList{QString(10, u'x'), QString(10, u'x'), QString(5, u'x')}));
    // An exact fit gives no empty rest.
    EXPECT_EQ(RasterLayout::wrapLine(QString(10, u'y'), 10), (QStringList{QString(10, u'y')}));
    EXPECT_EQ(RasterLayout::wrapLine("", 10), (QStringList{""}));
    // No room for a single character: the line stays whole instead of dividing by zero.
    EXPECT_EQ(RasterLayout::wrapLine(line25, 0), (QStringList{line25}));
    EXPECT_EQ(RasterLayout::wrapLine(line25, -3), (QStringList{line25}));
}

TEST(RasterLayout, ColumnsAndRows)
{
    // Ten units of the width are not used for text: 110 leaves 100, and 100 / 10 is 10 columns.
    EXPECT_EQ(RasterLayout::wrapColumns(110, 1.0, 10), 10);
    EXPECT_EQ(RasterLayout::wrapColumns(110, 2.0, 20), 10); // same count at scale 2
    EXPECT_EQ(RasterLayout::wrapColumns(110, 1.0, 0), 100);
    // The area is narrower than that margin. The result may be negative, which wrapLine takes as
    // no wrapping.
    EXPECT_LE(RasterLayout::wrapColumns(4, 1.0, 7), 0);
    EXPECT_EQ(RasterLayout::wrapColumns(110, 1.0, 7.8), 12); // 100 / 7.8, not 100 / 7
    EXPECT_EQ(RasterLayout::rowsFor(300, 10), 30);
    EXPECT_EQ(RasterLayout::rowsFor(300, 0), 0);
    EXPECT_EQ(RasterLayout::rowsFor(-5, 10), 0);
}

TEST(RasterLayout, ShowsTheNewestLinesThatFit)
{
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines.append(QString::number(i));
    // Zero columns means no wrapping. Of 100 lines the last 30 remain, "71" to "100".
    const QStringList shown = RasterLayout::visibleLines(lines.join('\n'), 0, 30);
    EXPECT_EQ(shown, lines.mid(70));

    EXPECT_EQ(RasterLayout::visibleLines("1\n2\n3\n4\n5", 80, 30),
              (QStringList{"1", "2", "3", "4", "5"}));
    // Wrapping comes before counting: abcd, efgh, ij and klm are four rows, so the first is
    // dropped and a line may be shown from its middle.
    EXPECT_EQ(RasterLayout::visibleLines("abcdefghij\nklm", 4, 3),
              (QStringList{"efgh", "ij", "klm"}));
    EXPECT_TRUE(RasterLayout::visibleLines("abc", 4, 0).isEmpty());
    EXPECT_EQ(RasterLayout::visibleLines("", 0, 5), (QStringList{""}));
}
