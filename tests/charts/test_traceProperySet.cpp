/*
 * Checks the settings of one trace and the tab-separated "Key=value" text they are stored as. A
 * set built from an index gets its default name and colour from that position, ToString writes its
 * fields, and FromString changes only the fields it recognises in the text. applyEntry joins these
 * for a list: it extends the list with defaults up to the given index and then reads the text into
 * that entry.
 */
#include "ChartFixture.h"

#include "charts/TraceProperySet.h"

#include <gtest/gtest.h>

TEST(TraceProperySet, ConstructorNamesAndColoursByPosition)
{
    const struct
    {
        qint64 index;
        const char *name;
        QRgb colour;
    } cases[] = {{0, "Trace 1", 0x0000FF},
                 {8, "Trace 9", 0xAA7942},
                 {9, "Trace 10", 0x0000FF},
                 {-1, "", 0x000000}};
    // Index 9 has the blue of index 0 again while its name goes on counting. Index -1 stands for
    // no position and gives an empty name and black.
    for (const auto &c : cases) {
        const TraceProperySet set(c.index);
        EXPECT_EQ(set.DisplayName, QString::fromLatin1(c.name));
        EXPECT_EQ(set.LineColor.rgb() & 0xFFFFFF, c.colour);
        EXPECT_EQ(set.LineStyle, 0);
        EXPECT_EQ(set.MarkerStyle, 8);
        EXPECT_EQ(set.Exponent, 0);
        EXPECT_EQ(set.LineWidth, 1);
        EXPECT_TRUE(set.Visible);
    }
}

TEST(TraceProperySet, TextFormOfADefaultSet)
{
    EXPECT_EQ(TraceProperySet(-1).ToString(),
              QStringLiteral("Label=\tColor=&h00000000\tStyle=0\tWidth=1\tMStyle=8\tScale=0\t"
                             "Visible=True"));
    TraceProperySet set(2);
    set.Exponent = -3;
    set.Visible = false;
    EXPECT_EQ(set.ToString(),
              QStringLiteral("Label=Trace 3\tColor=&h00FF0000\tStyle=0\tWidth=1\tMStyle=8\t"
                             "Scale=-3\tVisible=False"));
}

TEST(TraceProperySet, ReadingChangesOnlyWhatTheTextNames)
{
    TraceProperySet set(0);
    const TraceProperySet before = set;
    set.FromString(QString());
    EXPECT_EQ(set, before);
    // Only Width takes effect: the second piece has no "=", and "Colour" is not the key "Color".
    set.FromString(QStringLiteral("Width=3\tnothing here\tColour=&h00FF0000"));
    TraceProperySet expected = before;
    expected.LineWidth = 3;
    EXPECT_EQ(set, expected);
    // Only the first "=" ends the key, so the rest of the piece, "c=d", is the label.
    set.FromString(QStringLiteral("label=a=b\tLabel=c=d"));
    EXPECT_EQ(set.DisplayName, QStringLiteral("c=d"));
    set.FromString(QStringLiteral("Color=&h00abcdef\tVisible=maybe"));
    EXPECT_EQ(set.LineColor, QColor(0xAB, 0xCD, 0xEF));
    EXPECT_TRUE(set.Visible);
}

TEST(TraceProperySet, TheTextFormRoundTripsAndCutsALabelAtATab)
{
    TraceProperySet set(4);
    set.DisplayName = QStringLiteral("V: battery = 3");
    set.LineStyle = 3;
    set.LineWidth = 5;
    set.MarkerStyle = 6;
    set.Exponent = 12;
    set.Visible = false;
    // The copy starts with another name, style, width, marker, exponent and visibility, so
    // equality can come only from the text.
    TraceProperySet copy(-1);
    copy.FromString(set.ToString());
    EXPECT_EQ(copy, set);
    // The tab ends the label's piece; "b" is then a piece without "=" and is ignored.
    set.DisplayName = QStringLiteral("a\tb");
    copy.FromString(set.ToString());
    EXPECT_EQ(copy.DisplayName, QStringLiteral("a"));
}

TEST(TraceProperySet, SettingsEntriesFillTheGapsBeforeTheirIndex)
{
    QList<TraceProperySet> sets;
    TraceProperySet::applyEntry(sets, 2, QStringLiteral("Label=Pressure: kPa"));
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets.at(0), TraceProperySet(0));
    EXPECT_EQ(sets.at(1), TraceProperySet(1));
    EXPECT_EQ(sets.at(2).DisplayName, QStringLiteral("Pressure: kPa"));
    EXPECT_EQ(sets.at(2).LineColor, QColor(0xFF, 0, 0));
    TraceProperySet::applyEntry(sets, -1, QStringLiteral("Label=x"));
    EXPECT_EQ(sets.size(), 3);
    // An empty text still creates entries 3 and 4 with their defaults, whereas the index -1 above
    // changed nothing.
    TraceProperySet::applyEntry(sets, 4, QString());
    EXPECT_EQ(sets.size(), 5);
    EXPECT_EQ(sets.at(4), TraceProperySet(4));
}
