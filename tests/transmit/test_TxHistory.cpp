/*
 * Exercises the list of sent lines and the walk through it. Lines are kept newest first, and an
 * index marks the entry on display, with -1 meaning the user's own typed line. Adding, walking and
 * selecting share that index, so the tests check it together with the lines.
 */
#include "PrintQt.h"
#include "transmit/TxHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(TxHistoryTest, RecordsNewestFirstAndSkipsEmptyAndRepeatedHead)
{
    TxHistory history;
    EXPECT_FALSE(history.AddToHistory(""));
    EXPECT_TRUE(history.AddToHistory("first"));
    EXPECT_TRUE(history.AddToHistory("second"));
    // Differs from the newest line only in case, so it counts as a repeat.
    EXPECT_FALSE(history.AddToHistory("SECOND"));
    EXPECT_TRUE(history.AddToHistory("first")); // only the head is compared
    EXPECT_EQ(history.lines(), (QStringList{"first", "second", "first"}));
    EXPECT_EQ(history.index(), -1);
}

TEST(TxHistoryTest, CaseIsIgnoredForAsciiLettersOnly)
{
    TxHistory history;
    history.AddToHistory(QString::fromUtf8("\xc3\xa4x"));
    // The two umlauts differ only in case but lie outside ASCII, so this is a new line. The next
    // one differs from it only in x and X and is refused.
    EXPECT_TRUE(history.AddToHistory(QString::fromUtf8("\xc3\x84x")));
    EXPECT_FALSE(history.AddToHistory(QString::fromUtf8("\xc3\x84X")));
}

TEST(TxHistoryTest, KeepsTheNewest32Lines)
{
    TxHistory history;
    for (int i = 1; i <= 40; ++i)
        history.AddToHistory(QString::number(i));
    ASSERT_EQ(history.lines().size(), 32);
    EXPECT_EQ(history.lines().first(), "40");
    EXPECT_EQ(history.lines().last(), "9");

    // Loading a list applies the same limit but keeps repeats, which AddToHistory would have
    // skipped.
    history.setLines(QStringList(50, "x"));
    EXPECT_EQ(history.lines().size(), 32);
}

TEST(TxHistoryTest, UpAndDownWalkAndBringBackTheTypedLine)
{
    TxHistory history;
    history.AddToHistory("old");
    history.AddToHistory("new");
    // Arrives while no entry is shown, so it is stored as the typed line that down() must bring
    // back.
    history.textChanged("typing");

    EXPECT_TRUE(history.up());
    EXPECT_EQ(history.displayText(), "new");
    history.textChanged("edited entry"); // edits of a shown entry do not touch the typed line
    EXPECT_TRUE(history.up());
    EXPECT_EQ(history.displayText(), "old");
    EXPECT_FALSE(history.up()); // stops at the oldest
    EXPECT_EQ(history.index(), 1);

    // Two steps are needed: from index 1 to 0, then from 0 to the typed line at -1.
    EXPECT_TRUE(history.down());
    EXPECT_TRUE(history.down());
    EXPECT_EQ(history.index(), -1);
    EXPECT_EQ(history.displayText(), "typing");
    EXPECT_FALSE(history.down());
}

TEST(TxHistoryTest, ButtonMenuListsOldestFirstTaggedByIndex)
{
    TxHistory history;
    EXPECT_TRUE(history.menuItems().isEmpty());
    for (const char *line : {"one", "two", "three"})
        history.AddToHistory(line);
    // The order is reversed for the menu, but each item keeps its index in lines(), so "one", the
    // oldest of three, carries 2.
    const QList<TxHistory::MenuItem> items = history.menuItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].caption, "one");
    EXPECT_EQ(items[0].index, 2);
    EXPECT_EQ(items[2].caption, "three");
    EXPECT_EQ(items[2].index, 0);
}

TEST(TxHistoryTest, EmptyHistoryDoesNotMove)
{
    TxHistory history;
    EXPECT_FALSE(history.up());
    EXPECT_FALSE(history.down());
    EXPECT_FALSE(history.select(0));
    EXPECT_EQ(history.index(), -1);
}

TEST(TxHistoryTest, ChosenEntryResentIsNotRecordedTwice)
{
    TxHistory history;
    history.AddToHistory("a");
    history.AddToHistory("b");
    EXPECT_TRUE(history.select(0));
    EXPECT_EQ(history.displayText(), "b");
    // The line equals the newest entry and is not stored, yet the walk still returns to -1.
    EXPECT_FALSE(history.AddToHistory(history.displayText()));
    EXPECT_EQ(history.index(), -1);
    EXPECT_EQ(history.lines().size(), 2);
}

TEST(TxHistoryTest, EmptyLineLeavesTheWalkWhereItIs)
{
    TxHistory history;
    history.AddToHistory("a");
    history.up();
    // An empty line, unlike a repeated one, does not end the walk.
    history.AddToHistory("");
    EXPECT_EQ(history.index(), 0);
    history.ResetTXHistory();
    EXPECT_TRUE(history.lines().isEmpty());
    EXPECT_EQ(history.index(), -1);
}

} // namespace
