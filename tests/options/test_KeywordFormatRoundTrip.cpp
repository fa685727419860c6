#include "receive/KeywordFormatSet.h"

#include <gtest/gtest.h>

namespace {

KeywordFormatSet rule(const QString &text, QColor color, int flags)
{
    KeywordFormatSet r;
    r.Text = text;
    r.TextColor = color;
    r.Bold = flags & 1;
    r.Italic = flags & 2;
    r.Underline = flags & 4;
    r.FormatLine = flags & 8;
    r.CaseSensitive = flags & 16;
    return r;
}

} // namespace

// Any rule whose text holds no TAB reads back from its text form field for field.
TEST(KeywordFormatText, RoundTrips)
{
    const KeywordFormatSet rules[] = {
        rule("", QColor(0, 0, 0), 0),
        rule("ERROR", QColor(255, 0, 0), 1),
        rule(" spaced = out ", QColor(1, 2, 3, 255 - 0x7f), 2 | 16),
        rule("Text=Bold=True", QColor(0, 0, 255, 0), 4 | 8),
        rule(QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"), QColor(0x12, 0x34, 0x56), 31),
        rule("&h00FF0000", QColor(255, 255, 255), 8),
    };
    for (const KeywordFormatSet &original : rules) {
        const QString form = original.ToString();
        SCOPED_TRACE(form.toStdString());
        EXPECT_EQ(form.count(u'\t'), 6);
        const std::optional<KeywordFormatSet> back = KeywordFormatSet::create(form);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, original);
        EXPECT_EQ(back->TextColor.rgba(), original.TextColor.rgba());
    }
}

// A TAB in the text cuts it on reading: the rest is an item of its own, taken as a key when it
// holds "=".
TEST(KeywordFormatText, TabInsideTheTextSplitsIt)
{
    const struct
    {
        QString text, readBack;
        bool bold;
    } cases[] = {
        {"left\tright", "left", false},
        {"left\tbold=true", "left", false}, // the Bold item that follows wins
        {"left\tBOLD=True x", "left", false},
    };
    for (const auto &c : cases) {
        KeywordFormatSet original;
        original.Text = c.text;
        original.Bold = true;
        const std::optional<KeywordFormatSet> back = KeywordFormatSet::create(original.ToString());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Text, c.readBack) << c.text.toStdString();
        EXPECT_TRUE(back->Bold);
    }
    // With the cut-off part standing after the real Bold item, the later item decides.
    const std::optional<KeywordFormatSet> late =
        KeywordFormatSet::create("Bold=True\tText=a\tbold=no");
    ASSERT_TRUE(late.has_value());
    EXPECT_FALSE(late->Bold);
}
