/*
 * Pins how a stored entry is split at its TAB into macro and label, and how an entry is found
 * again by its label.
 */
#include "PrintQt.h"
#include "transmit/MacroModule.h"

#include <gtest/gtest.h>

namespace {

struct EntryCase
{
    const char *entry;
    const char *macro;
    const char *label;
};

class MacroEntryTest : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(MacroEntryTest, SplitsIntoMacroAndLabel)
{
    // An entry is split when it holds exactly one TAB. With none or two, as in "A\tB\tC", the
    // whole entry serves as both macro and label. With one TAB either side may be empty, so
    // "ABC\t" has an empty label and does not fall back to "ABC".
    const EntryCase &c = GetParam();
    EXPECT_EQ(MacroModule::GetMacro(QString::fromUtf8(c.entry)), QString::fromUtf8(c.macro));
    EXPECT_EQ(MacroModule::GetMacroLabel(QString::fromUtf8(c.entry)), QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MacroEntryTest,
    ::testing::Values(EntryCase{"ABC", "ABC", "ABC"}, EntryCase{"ABC\tHello", "ABC", "Hello"},
                      EntryCase{"ABC\t", "ABC", ""}, EntryCase{"\tHello", "", "Hello"},
                      EntryCase{"A\tB\tC", "A\tB\tC", "A\tB\tC"}, EntryCase{"", "", ""},
                      EntryCase{"AT\\r<delay 1>\tModem reset", "AT\\r<delay 1>", "Modem reset"}));

TEST(MacroModuleTest, FindMacroFromLabelTakesTheFirstMatchWholeIgnoringCase)
{
    const QStringList entries{"X\tHello", "Y\tHello"};
    // The result is the whole entry, TAB included, so the caller still has to take the macro out
    // of it.
    EXPECT_EQ(MacroModule::FindMacroFromLabel(entries, "Hello"), "X\tHello");
    EXPECT_EQ(MacroModule::FindMacroFromLabel(entries, "hELLO"), "X\tHello");

    // Without a TAB the text of the macro is its label, so it can be found by that.
    const QStringList unlabelled{"Hello"};
    EXPECT_EQ(MacroModule::FindMacroFromLabel(unlabelled, "HELLO"), "Hello");
}

TEST(MacroModuleTest, FindMacroFromLabelGivesEmptyTextWhenNothingMatches)
{
    EXPECT_EQ(MacroModule::FindMacroFromLabel({}, "Hello"), QString());
    EXPECT_EQ(MacroModule::FindMacroFromLabel({"A\tOne", "B"}, "Two"), QString());
    // An empty label matches an entry whose label is empty: callers test for it first.
    EXPECT_EQ(MacroModule::FindMacroFromLabel({"A\tOne", "B\t"}, ""), "B\t");
}

} // namespace
