/*
 * Runs short byte strings through SpecialCharacterRules and compares the result for display or for
 * capture. The chain table switches on a few rules at a time, starting from a set with everything
 * off, and each row is run twice: once through the call that returns its result and once through
 * the call that fills a buffer. The rules work in a fixed order on each other's output, so several
 * rows exist to pin down that order. The placeholder tests at the end switch the conversion of
 * non-printing bytes back on.
 */
#include "core/TerminalSettings.h"
#include "receive/SpecialCharacterRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Setup = std::function<void(SpecialCharacterRules &)>;

// One row of the chain table. The setup function changes a rule set that has everything off, so a
// row names only the switches it depends on.
struct ChainCase
{
    const char *name;
    Setup setup;
    QByteArray input;
    bool capture;
    QByteArray expected;
};

// GoogleTest finds this overload by argument lookup and uses it to print a parameter; without it,
// failures would show the raw bytes of the struct.
void PrintTo(const ChainCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every switch off, ConvertNonPrint included.
SpecialCharacterRules allOff()
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    // The defaults have this conversion on, and it would replace the control bytes that the chain
    // rows expect to see unchanged.
    rules.ConvertNonPrint = false;
    return rules;
}

class SpecialCharacterChain : public ::testing::TestWithParam<ChainCase>
{
};

// A real CR moves back to just after the last LF, and what follows overwrites: "A\rBB\rC" becomes
// "BB", then "CB". A CR directly before an LF merges with it instead. The first row gives its
// length because a NUL would end the literal. Literals are split after a hex escape where the next
// letter is a hex digit and would be read as part of it. In the last row clearing bit 7 turns C3
// A9 into 43 29, which is "C)".
const ChainCase chainCases[] = {
    {"all off only removes NUL", [](auto &) {}, QByteArray("a\0b\x07\x1b[1m\r\n\t", 11), false,
     "ab\x07\x1b[1m\r\n\t"},
    {"real CR overwrites", [](auto &r) { r.UseRealCR = true; }, "Hello\rHi", false, "Hillo"},
    {"real CR leaves CR LF", [](auto &r) { r.UseRealCR = true; }, "abc\r\ndef", false, "abc\ndef"},
    {"real CR cascades", [](auto &r) { r.UseRealCR = true; }, "A\rBB\rC", false, "CB"},
    {"real CR at the end", [](auto &r) { r.UseRealCR = true; }, "abc\r", false, "abc"},
    {"real CR after LF", [](auto &r) { r.UseRealCR = true; }, "\n\rxyz", false, "\nxyz"},
    {"real CR keeps a leading LF", [](auto &r) { r.UseRealCR = true; }, "\nabcd\rXY", false,
     "\nXYcd"},
    {"LF removed then CRs combine",
     [](auto &r) {
         // Removing the LFs first leaves two neighbouring CRs, which then combine into one. In the
         // other order the LFs would keep them apart.
         r.IgnoreLineFeed = true;
         r.CombineCR = true;
     },
     "\r\n\r\n", false, "\r"},
    {"backspaces erase, extra ones drop", [](auto &r) { r.EnableBackspace = true; },
     "ab\b\b\b"
     "c",
     false, "c"},
    {"DEL acts like BS", [](auto &r) { r.EnableBackspace = true; }, "abc\x7f\x7f", false, "a"},
    {"BS erases one byte of a wide character", [](auto &r) { r.EnableBackspace = true; },
     "\xc3\xa9\b", false, "\xc3"},
    {"BS after CR runs before the CR rule",
     [](auto &r) {
         // The backspace erases the CR itself, so no CR is left to overwrite "ab".
         r.EnableBackspace = true;
         r.UseRealCR = true;
     },
     "ab\r\b"
     "c",
     false, "abc"},
    {"FF and clear kept for display",
     [](auto &r) {
         // The codes must survive for display even with their settings on, so that the view can
         // still act on them; the capture row below loses them.
         r.EnableFormFeed = true;
         r.HandleEscClear = true;
     },
     "a\x0c"
     "b\x1b[2J",
     false,
     "a\x0c"
     "b\x1b[2J"},
    {"FF and clear removed for capture",
     [](auto &r) {
         r.EnableFormFeed = true;
         r.HandleEscClear = true;
     },
     "a\x0c"
     "b\x1b[2J",
     true, "ab"},
    {"control codes removed by their settings",
     [](auto &r) {
         r.EnableBell = true;
         r.EnableEOT = true;
         r.EnableETX = true;
         r.HandleEscEnd = true;
         r.HandleEscHome = true;
     },
     "a\x07"
     "b\x04"
     "c\x03"
     "d\x1b[;Fe\x1b[;Hf",
     false, "abcdef"},
    {"filter keeps colour for display",
     [](auto &r) {
         // Colour sequences pass the filter because formatting is handled later; the erase
         // sequence ESC[K is dropped.
         r.FilterASCIIescapeSequences = true;
         r.HandleANSIFormatting = true;
     },
     "\x1b[31mx\x1b[K", false, "\x1b[31mx"},
    {"filter drops colour for capture",
     [](auto &r) {
         r.FilterASCIIescapeSequences = true;
         r.HandleANSIFormatting = true;
     },
     "\x1b[31mx\x1b[K", true, "x"},
    {"cursor back then backspace",
     [](auto &r) {
         // ESC[2D turns into two backspaces, which then erase "c" and "d". The conversion must
         // therefore come before both the filter and the backspace rule.
         r.FilterASCIIescapeSequences = true;
         r.ConvertESCD = true;
         r.EnableBackspace = true;
     },
     "abcd\x1b[2Dx", false, "abx"},
    {"TABs expanded then spaces back to TABs",
     [](auto &r) {
         // The TAB first expands to three spaces, reaching column 4. That run meets the threshold
         // of 2 and becomes a TAB again, while the single space stays.
         r.FormatTABtext = true;
         r.FormatTABtextColumnWidth = 4;
         r.ReplaceSpacesWithTAB = true;
         r.ReplaceSpacesWithTABthreshold = 2;
     },
     "a\tb c", false, "a\tb c"},
    {"high bit cleared", [](auto &r) { r.RemoveHighBit = true; }, "\xc3\xa9", false, "C)"},
};

} // namespace

TEST_P(SpecialCharacterChain, Transforms)
{
    const ChainCase &c = GetParam();
    SpecialCharacterRules rules = allOff();
    c.setup(rules);
    EXPECT_EQ(rules.SpecialCharacterHandling(c.input, c.capture), c.expected);
}

// Into a kept buffer: one that held a longer text before, one shared with another copy, and the
// input itself.
TEST_P(SpecialCharacterChain, IntoAKeptBuffer)
{
    const ChainCase &c = GetParam();
    SpecialCharacterRules rules = allOff();
    c.setup(rules);
    // Longer than the expected results, so any leftover "z" would show that the buffer was not cut
    // to the new length.
    QByteArray out(500, 'z');
    rules.SpecialCharacterHandling(c.input, c.capture, out);
    EXPECT_EQ(out, c.expected);
    // QByteArray shares its data until one copy is written to, so the next call must detach before
    // it writes or this copy would change too.
    const QByteArray shared = out;
    rules.SpecialCharacterHandling(c.input, c.capture, out);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(shared, c.expected) << "a copy of the earlier result is left alone";
    QByteArray same = c.input;
    // Input and output are one object here, so a result written over input still to be read would
    // come out wrong.
    rules.SpecialCharacterHandling(same, c.capture, same);
    EXPECT_EQ(same, c.expected);
}

// Runs both parameterised tests above on each row of the table.
INSTANTIATE_TEST_SUITE_P(Examples, SpecialCharacterChain, ::testing::ValuesIn(chainCases));

TEST(SpecialCharacterRules, EmptyTextStaysEmpty)
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    rules.UseRealCR = rules.FormatTABtext = rules.FilterASCIIescapeSequences = true;
    EXPECT_TRUE(rules.SpecialCharacterHandling({}, false).isEmpty());
    EXPECT_TRUE(rules.SpecialCharacterHandling({}, true).isEmpty());
}

TEST(SpecialCharacterRules, PlaceholderConversion)
{
    // A code that has a setting of its own is dealt with before placeholders are put in: BEL is
    // removed and a TAB expanded. A TAB made from three spaces is itself non-printing and becomes
    // a dot. ESC stays only for display with formatting on, and then only before a sequence that
    // is formatting. NUL, removed in the chain rows, gets a dot here, while 7F and FF are left
    // alone.
    const struct
    {
        bool bell, tabs, spaces, ansi, capture;
        QByteArray in, out;
    } cases[] = {
        {false, false, false, false, false,
         "a\x07"
         "b",
         "a.b"},
        {true, false, false, false, false,
         "a\x07"
         "b",
         "ab"},
        {false, false, false, false, false, "a\tb", "a.b"},
        {false, true, false, false, false, "a\tb", "a       b"},
        {false, false, true, false, false, "a   b", "a.b"},
        {false, false, false, true, false, "\x1b[1mx\r\n", "\x1b[1mx\r\n"},
        {false, false, false, true, true, "\x1b[1mx", ".[1mx"},
        {false, false, false, false, false, "\x1b[2J", ".[2J"},
        {false, false, false, false, false, "\x7f\xff", "\x7f\xff"},
        {false, false, false, false, false, QByteArray("\0\x01", 2), ".."},
    };
    for (const auto &c : cases) {
        SpecialCharacterRules rules = TerminalSettings().rules;
        rules.ConvertNonPrint = true;
        rules.EnableBell = c.bell;
        rules.FormatTABtext = c.tabs;
        rules.ReplaceSpacesWithTAB = c.spaces;
        rules.ReplaceSpacesWithTABthreshold = 3;
        rules.HandleANSIFormatting = c.ansi;
        EXPECT_EQ(rules.SpecialCharacterHandling(c.in, c.capture), c.out) << c.in.toHex().data();
    }
}

TEST(SpecialCharacterRules, PlaceholderListAndText)
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    rules.npChars = {0x107, 0x41}; // only the low byte counts: BEL and "A"
    rules.NonPrintChar = "<?>";
    // Setting npChars replaces the default list, so 01 now stays. The placeholder may be longer
    // than the byte it replaces.
    EXPECT_EQ(rules.SpecialCharacterHandling("A\x07\x01", false), "<?><?>\x01");
    EXPECT_EQ(SpecialCharacterRules::defaultNonPrintCodes().size(), 29);
}
