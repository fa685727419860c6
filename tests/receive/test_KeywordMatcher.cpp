#include "receive/KeywordMatcher.h"

#include "receive/KeywordFormatSet.h"

#include <gtest/gtest.h>

namespace {

KeywordFormatSet rule(const QString &text, bool caseSensitive = false, bool formatLine = false)
{
    KeywordFormatSet r;
    r.Text = text;
    r.CaseSensitive = caseSensitive;
    r.FormatLine = formatLine;
    return r;
}

QList<KeywordRange> find(const QString &text, const QList<KeywordFormatSet> &rules,
                         qsizetype first = 0, qsizetype last = -1)
{
    return KeywordMatcher::findRanges(text, first, last < 0 ? text.size() - 1 : last, rules);
}

} // namespace

TEST(KeywordMatcher, CaseSensitivity)
{
    const QString text = "error ERROR Error";
    EXPECT_EQ(find(text, {rule("error")}), (QList<KeywordRange>{{0, 5, 0}, {6, 5, 0}, {12, 5, 0}}));
    EXPECT_EQ(find(text, {rule("error", true)}), (QList<KeywordRange>{{0, 5, 0}}));
}

TEST(KeywordMatcher, LaterRuleOverlapsEarlier)
{
    EXPECT_EQ(find("a warning", {rule("war"), rule("warni")}),
              (QList<KeywordRange>{{2, 3, 0}, {2, 5, 1}}));
}

TEST(KeywordMatcher, WholeLineRules)
{
    const QString text = "abc KEY def\r\nnext KEY tail";
    // To the character before the CR; in the last line, to the last visible character.
    EXPECT_EQ(find(text, {rule("key", false, true)}), (QList<KeywordRange>{{4, 7, 0}, {18, 7, 0}}));
    const QString lfFirst = "x KEY y\n\rz";
    EXPECT_EQ(find(lfFirst, {rule("key", false, true)}), (QList<KeywordRange>{{2, 5, 0}}));
}

TEST(KeywordMatcher, RuleMatchingTheLineEndTerminates)
{
    // A whole-line rule found at a line end styles nothing but must still move on.
    const QString text = "one\ntwo\nthree\n";
    EXPECT_TRUE(find(text, {rule("\n", false, true)}).isEmpty());
    EXPECT_EQ(find(text, {rule("\n")}), (QList<KeywordRange>{{3, 1, 0}, {7, 1, 0}, {13, 1, 0}}));
    // A whole-line match at the last visible character of a text without a line end.
    EXPECT_TRUE(find("abc", {rule("c", false, true)}).isEmpty());
    EXPECT_EQ(find("o\r\n", {rule("o\r", false, true)}), (QList<KeywordRange>{{0, 1, 0}}));
}

TEST(KeywordMatcher, OnlyMatchesStartingInTheVisibleRangeCount)
{
    const QString text = "key1 key2 key3 key4";
    // Visible from position 3 to 11: key1 begins above, key2 within, key3 begins at 10.
    EXPECT_EQ(find(text, {rule("key")}, 3, 11), (QList<KeywordRange>{{5, 3, 0}, {10, 3, 0}}));
}

TEST(KeywordMatcher, SkipsEmptyRulesAndEmptyViews)
{
    EXPECT_TRUE(find("abc", {rule(""), rule(QString())}).isEmpty());
    EXPECT_TRUE(find("abc", {}).isEmpty());
    EXPECT_TRUE(KeywordMatcher::findRanges(u"", 0, 0, {rule("a")}).isEmpty());
    EXPECT_TRUE(KeywordMatcher::findRanges(u"abc", 2, 2, {rule("c")}).isEmpty());
    EXPECT_TRUE(KeywordMatcher::findRanges(u"abc", 2, 1, {rule("c")}).isEmpty());
}

TEST(KeywordMatcher, MatchesOfOneRuleDoNotOverlap)
{
    EXPECT_EQ(find("aaaaa", {rule("aa")}), (QList<KeywordRange>{{0, 2, 0}, {2, 2, 0}}));
}
