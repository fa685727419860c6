/*
 * Checks how a keyword rule is written as one line of tab-separated key=value items and read back.
 * ToString writes the line, create builds a new rule from it or returns nothing, and FromString
 * changes a rule that already exists. Colours are also tested alone through colorFromText, which
 * both ways of reading depend on for their failure: a bad colour is what makes them report an
 * error.
 */
#include "receive/KeywordFormatSet.h"

#include <gtest/gtest.h>

TEST(KeywordFormatSet, BlankRuleAndItsTextForm)
{
    const std::optional<KeywordFormatSet> rule = KeywordFormatSet::create(QString());
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(*rule, KeywordFormatSet());
    EXPECT_EQ(rule->TextColor, QColor(0, 0, 0));
    EXPECT_EQ(rule->ToString(), "Text=\tColor=&h00000000\tBold=False\tItalic=False\t"
                                "Underline=False\tFormatLine=False\tCaseSensitive=False");
}

TEST(KeywordFormatSet, TextFormRoundTrips)
{
    KeywordFormatSet rule;
    rule.Text = "ERROR = bad";
    // The text form stores 255 minus alpha, so alpha 223 is written as 20, in front of red, green
    // and blue. An opaque colour therefore begins with 00.
    rule.TextColor = QColor(0xab, 0x12, 0xff, 255 - 0x20);
    rule.Bold = rule.Underline = rule.CaseSensitive = true;
    const QString form = rule.ToString();
    // The tab after the digits is part of the check: it proves that exactly eight are written.
    EXPECT_TRUE(form.contains("Color=&h20AB12FF\t")) << form.toStdString();
    EXPECT_TRUE(form.contains("Italic=False\tUnderline=True")) << form.toStdString();
    const std::optional<KeywordFormatSet> back = KeywordFormatSet::create(form);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, rule);
}

TEST(KeywordFormatSet, ReadingItems)
{
    // An item ends at a tab and its key at the first =, so "a=b" is a whole value. Keys match in
    // any case, but a blank before one spoils it. Only "true", in any case and with blanks around
    // it, switches a flag on; other values switch it off, and the last of two equal keys wins.
    // Items without = and unknown keys are skipped.
    const struct
    {
        QString form;
        QString text;
        bool bold;
    } cases[] = {
        {"Text=a=b", "a=b", false},
        {"Text=", "", false},
        {"text=lower\tbold=True", "lower", true},
        {" Bold=True\tText=x", "x", false}, // a blank before the key: no match
        {"Bold= true ", "", true},
        {"Bold=yes", "", false},
        {"Bold=1", "", false},
        {"Bold=", "", false},
        {"Bold=True\tBold=False", "", false},
        {"Text=x\t\tnoequals\tUnknown=5\t", "x", false},
        {"Text=tab\tpart=Bold=True", "tab", false},
    };
    for (const auto &c : cases) {
        const std::optional<KeywordFormatSet> rule = KeywordFormatSet::create(c.form);
        ASSERT_TRUE(rule.has_value()) << c.form.toStdString();
        EXPECT_EQ(rule->Text, c.text) << c.form.toStdString();
        EXPECT_EQ(rule->Bold, c.bold) << c.form.toStdString();
    }
}

TEST(KeywordFormatSet, PartialFormKeepsOtherFields)
{
    KeywordFormatSet rule;
    rule.Text = "keep";
    rule.Italic = true;
    // Only the keys present are assigned, so a rule can be changed a part at a time.
    EXPECT_TRUE(rule.FromString("Underline=True"));
    EXPECT_EQ(rule.Text, "keep");
    EXPECT_TRUE(rule.Italic);
    EXPECT_TRUE(rule.Underline);
}

TEST(KeywordFormatSet, ColourReading)
{
    // After &h the digits are one number, with inverted alpha in its top byte; of &h1234567890 the
    // low 32 bits, 34567890, remain, which gives alpha 255 - 0x34 = 203. After &c the order is
    // red, green, blue, with an optional inverted alpha last. A bare &h counts as zero, opaque
    // black.
    const struct
    {
        QString text;
        QColor color;
    } cases[] = {
        {"&h00FF0000", QColor(255, 0, 0)},
        {"&H0000ff00", QColor(0, 255, 0)},
        {"&hFF000080", QColor(0, 0, 128, 0)},
        {"&h1234567890", QColor(0x56, 0x78, 0x90, 255 - 0x34)}, // low 32 bits
        {"&h", QColor(0, 0, 0)},
        {"&c102030", QColor(0x10, 0x20, 0x30)},
        {"&C10203040", QColor(0x10, 0x20, 0x30, 255 - 0x40)},
    };
    for (const auto &c : cases) {
        const std::optional<QColor> color = KeywordFormatSet::colorFromText(c.text);
        ASSERT_TRUE(color.has_value()) << c.text.toStdString();
        EXPECT_EQ(color->rgba(), c.color.rgba()) << c.text.toStdString();
    }
    for (const QString bad : {"", "FF0000", "red", "#ff0000"})
        EXPECT_FALSE(KeywordFormatSet::colorFromText(bad).has_value()) << bad.toStdString();
}

TEST(KeywordFormatSet, BadColourStopsReadingAndCreatesNoRule)
{
    KeywordFormatSet rule;
    // A colour other than the default, so that the check below can tell an untouched field from a
    // reset one.
    rule.TextColor = QColor(1, 2, 3);
    QString error;
    // Items are applied from left to right and not rolled back: Text is already set when the
    // colour fails, and Bold is never reached.
    EXPECT_FALSE(rule.FromString("Text=x\tColor=FF0000\tBold=True", &error));
    EXPECT_EQ(rule.Text, "x");
    EXPECT_EQ(rule.TextColor, QColor(1, 2, 3));
    EXPECT_FALSE(rule.Bold);
    EXPECT_EQ(error, "FF0000 is not a valid color value. Be sure to use the &h, or &c, prefix.");

    EXPECT_FALSE(KeywordFormatSet::create("Text=x\tColor=FF0000").has_value());
    // The error text is replaced, not added to. An empty value counts as a bad colour, so the
    // message starts with a blank.
    EXPECT_FALSE(KeywordFormatSet::create("Color=", &error).has_value());
    EXPECT_EQ(error, " is not a valid color value. Be sure to use the &h, or &c, prefix.");
}
