/*
 * Checks how a view's old text can be turned into its new text without replacing everything.
 * frontDropAndAppend looks for the end of the old text inside the new one and returns an edit:
 * drop some characters at the front, put a short prefix before what is kept, and append the rest.
 * Without a usable overlap it returns nothing. For styled views it also compares the spans and
 * reports how much of the kept text needs its style set again. The last test covers the counting
 * of CR LF pairs.
 */
#include "receive/ViewTextDiff.h"

#include <gtest/gtest.h>

namespace {

AnsiStyle colour(QRgb rgb)
{
    return AnsiStyle{rgb};
}

const AnsiStyle red = colour(qRgb(255, 0, 0));
const AnsiStyle blue = colour(qRgb(0, 0, 255));

// A span is a start, a length and a style; this one covers the whole text.
QList<AnsiStyleSpan> oneStyle(const QString &text, AnsiStyle style = {})
{
    return {{0, text.size(), style}};
}

// Numbered lines, so that every part of the text is found in one place only.
QString lines(int from, int to)
{
    QString text;
    for (int i = from; i < to; ++i)
        text += QStringLiteral("line %1 of the received text\n").arg(i);
    return text;
}

struct PlainCase
{
    const char *name;
    QString old;
    QString text;
    // Fields in order: characters dropped from the old front, length of the new prefix, and the
    // position in the new text where appending starts. An empty value means that no such edit may
    // be found.
    std::optional<ViewTextDiff::Edit> edit;
};

class ViewTextDiffPlain : public ::testing::TestWithParam<PlainCase>
{
};

// These must stay above the case table: globals in one source file are initialised in order, and
// the table copies them.
const QString head = lines(0, 10);
const QString middle = lines(10, 20);
const QString tail = lines(20, 30);

// Head is 280 characters long and middle 290, so dropping head gives {280, 0, 290}, and cutting
// only 7 characters gives {7, 0, 563}. The row with other characters in front has a prefix of 7
// that is not in the old text. The last four rows share text with the old one but are refused,
// because the join would split a CR LF pair or form a new one.
const PlainCase plainCases[] = {
    {"same text needs no change", head, head, ViewTextDiff::Edit{0, 0, head.size()}},
    {"text added at the end", head, head + middle, ViewTextDiff::Edit{0, 0, head.size()}},
    {"front dropped, text added", head + middle, middle + tail,
     ViewTextDiff::Edit{head.size(), 0, middle.size()}},
    {"front dropped in the middle of a line", head + middle, (head + middle).mid(7) + tail,
     ViewTextDiff::Edit{7, 0, head.size() + middle.size() - 7}},
    {"nothing in common", head, tail, std::nullopt},
    {"changed inside", head + middle, head + tail, std::nullopt},
    {"new text shorter than the kept part", head + middle, middle.left(20), std::nullopt},
    {"empty old text", QString(), head, std::nullopt},
    {"empty new text", head, QString(), std::nullopt},
    {"other characters before the kept part", head + middle,
     QStringLiteral("\ufffd31mcut") + middle + tail,
     ViewTextDiff::Edit{head.size(), 7, 7 + middle.size()}},
    {"cut between CR and LF", head + "\r\n" + middle, "\n" + middle + tail, std::nullopt},
    {"CR at the old end meets an LF", head + "line\r", head + "line\r\nnext", std::nullopt},
    {"new CR before a kept LF", head + "x\n" + middle, "\r\n" + middle, std::nullopt},
    {"kept LF of an old CR LF", head + "x\r\n" + middle, "y\n" + middle, std::nullopt},
};

void PrintTo(const PlainCase &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace

TEST_P(ViewTextDiffPlain, FindsTheEdit)
{
    const PlainCase &c = GetParam();
    // The last argument marks a plain view, so the span lists may be empty.
    const auto edit = ViewTextDiff::frontDropAndAppend(c.old, {}, c.text, {}, true);
    ASSERT_EQ(edit.has_value(), c.edit.has_value());
    if (edit) {
        EXPECT_EQ(*edit, *c.edit);
        // The edit gives the new text.
        EXPECT_EQ(c.text.first(edit->prefix) + c.old.mid(edit->dropped) +
                      c.text.mid(edit->appendFrom),
                  c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ViewTextDiffPlain, ::testing::ValuesIn(plainCases));

TEST(ViewTextDiff, LargeStreamingBufferDropsAndAppends)
{
    const QString all = lines(0, 40'000);
    const QString old = all.first(1'000'000);
    // A window of the same length moved on by 10'003 characters: that many drop off the front and
    // as many are new at the end.
    const QString text = all.sliced(10'003, 1'000'000);
    const auto edit = ViewTextDiff::frontDropAndAppend(old, {}, text, {}, true);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->dropped, 10'003);
    EXPECT_EQ(edit->appendFrom, 1'000'000 - 10'003);
}

// Periodic text matches the probe every few characters; the drop is found all the same.
TEST(ViewTextDiff, RepeatingTextWithAJoinFindsTheDrop)
{
    const QString period = QStringLiteral("abc\x1b[1mdef\nghij klm\n");
    const QString repeated = period.repeated(20'000);
    // The period is 20 characters long, and starting at 5 puts this part out of step with the
    // repeats before it, so the join occurs only where the two meet.
    const QString more = repeated.sliced(5, 10'000);
    const QString old = repeated + more;
    const QString text = old.sliced(10'000) + more;
    const auto edit = ViewTextDiff::frontDropAndAppend(old, {}, text, {}, true);
    ASSERT_TRUE(edit.has_value());
    // Several drops could fit such text, so the test checks that the edit rebuilds the new text
    // and not which drop was chosen.
    EXPECT_EQ(text.first(edit->prefix) + old.mid(edit->dropped) + text.mid(edit->appendFrom), text);
}

TEST(ViewTextDiff, RepeatedLinesTakeTheLongestOverlap)
{
    const QString line = QStringLiteral("the same line again and again, long enough for a probe\n");
    const QString old = line.repeated(50);
    const QString text = line.repeated(50);
    const auto edit = ViewTextDiff::frontDropAndAppend(old, {}, text, {}, true);
    ASSERT_TRUE(edit.has_value());
    // Dropping one line and appending one would give the same text too, but the longest overlap
    // keeps all of it.
    EXPECT_EQ(edit->dropped, 0);
}

TEST(ViewTextDiff, KeptTextInOtherStylesIsStyledAgain)
{
    const QString a(100, u'a'), b(100, u'b'), c(100, u'c');
    const QString old = a + b + c;
    // The new text below starts at the b's, so old position 100 lines up with new position 0 when
    // styles are compared.
    const QList<AnsiStyleSpan> oldSpans = {{0, 100, red}, {100, 100, blue}, {200, 100, red}};
    const QString text = b + c + QStringLiteral("dd");
    using Edit = ViewTextDiff::Edit;
    // Same styles cut differently: still the same character by character.
    const QList<AnsiStyleSpan> same = {{0, 50, blue}, {50, 50, blue}, {100, 102, red}};
    EXPECT_EQ(ViewTextDiff::frontDropAndAppend(old, oldSpans, text, same, false),
              (Edit{100, 0, 200, 0}));
    // The kept part's start arrives in another style (its colour was dropped with the front).
    const QList<AnsiStyleSpan> front = {{0, 60, AnsiStyle{}}, {60, 40, blue}, {100, 102, red}};
    // The fourth number is the end of the part to restyle, counted in the new text: the first 60
    // b's have lost their blue.
    EXPECT_EQ(ViewTextDiff::frontDropAndAppend(old, oldSpans, text, front, false),
              (Edit{100, 0, 200, 60}));
    // Only the last kept character, at 199, differs. Restyling runs from the start up to the last
    // difference, so all 200 are included.
    const QList<AnsiStyleSpan> late = {{0, 100, blue}, {100, 99, red}, {199, 3, blue}};
    EXPECT_EQ(ViewTextDiff::frontDropAndAppend(old, oldSpans, text, late, false),
              (Edit{100, 0, 200, 200}));
    // Spans that do not cover the text restyle all of it.
    const QList<AnsiStyleSpan> short_ = {{0, 100, blue}};
    EXPECT_EQ(ViewTextDiff::frontDropAndAppend(old, oldSpans, text, short_, false),
              (Edit{100, 0, 200, 200}));
    // Plain views have no styles to compare.
    EXPECT_EQ(ViewTextDiff::frontDropAndAppend(old, {}, text, oneStyle(text), true),
              (Edit{100, 0, 200, 0}));
}

TEST(ViewTextDiff, CountsCrLfPairs)
{
    // In CR CR LF only the second CR forms a pair; the LF and CR left at the end stand alone.
    EXPECT_EQ(ViewTextDiff::crLfPairs(u"a\r\nb\r\r\n\n\r"), 2);
    EXPECT_EQ(ViewTextDiff::crLfPairs(u""), 0);
    EXPECT_EQ(ViewTextDiff::crLfPairs(u"\r"), 0);
}
