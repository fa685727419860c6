/*
 * Runs byte strings through DeleteANSIescapes and compares what is left. A table gives the input,
 * the colour argument and the switches; the parameterised test sets up a new filter from each row
 * and checks the exact output. Two further tests check limits instead of exact texts: how many
 * backspaces a huge cursor-back count may give, and that output without that conversion is no
 * longer than its input.
 */
#include "receive/EscapeFilter.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase
{
    const char *name;
    QByteArray input;
    // Passed as an argument of the call, while the four flags after it are set as switches on the
    // filter. When it is true, the home, end and clear switches have no effect: the rows with
    // ESC[2J show it kept without colours and removed with them.
    bool keepColour;
    bool convertD;
    bool home, end, clear;
    QByteArray expected;
};

// GoogleTest finds this overload through the namespace of FilterCase, so the two must stay in the
// same one. Without it a failure would show the row as raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class EscapeFilterTable : public ::testing::TestWithParam<FilterCase>
{
};

// A CSI sequence runs from ESC [ to the next letter, whatever stands between. In ESC[12 CR LF xyz
// the x ends it, so "yz" is left; in ESC[1 ESC[31mX the m ends a single match that began at the
// first ESC. For cursor back the leading number counts: 2;7 gives two backspaces, while zero, a
// negative or no number gives none.
const FilterCase filterCases[] = {
    {"colour kept for display", "\x1b[1;31mred\x1b[0m", true, false, false, false, false,
     "\x1b[1;31mred\x1b[0m"},
    {"colour removed otherwise", "\x1b[1;31mred\x1b[0m", false, false, false, false, false, "red"},
    {"clear kept by its setting", "a\x1b[2Jb", false, false, false, false, true, "a\x1b[2Jb"},
    {"clear removed when colours are kept", "a\x1b[2Jb", true, false, false, false, true, "ab"},
    {"home and end kept by their settings", "\x1b[;H1\x1b[;F2\x1b[3A", false, false, true, true,
     false, "\x1b[;H1\x1b[;F2"},
    {"keep list ignored when colours are kept", "\x1b[;H\x1b[;F\x1b[32m", true, false, true, true,
     true, "\x1b[32m"},
    {"cursor back becomes backspaces", "abc\x1b[5Dx", false, true, false, false, false,
     "abc\b\b\b\b\bx"},
    {"cursor back takes the leading number", "\x1b[2;7D", false, true, false, false, false, "\b\b"},
    {"cursor back without a number", "a\x1b[Db\x1b[0Dc", false, true, false, false, false, "abc"},
    {"cursor back negative", "a\x1b[-3Db", false, true, false, false, false, "ab"},
    {"cursor back removed when not converted", "a\x1b[5Db", false, false, false, false, false,
     "ab"},
    {"lower-case d is not cursor back", "a\x1b[5db", false, true, false, false, false, "ab"},
    {"unfinished CSI at the end loses ESC and [", "ab\x1b[12", false, false, false, false, false,
     "ab12"},
    {"CSI runs over a line break to the next letter", "\x1b[12\r\nxyz", false, false, false, false,
     false, "yz"},
    {"OSC introducer loses two characters", "\x1b]0;title\x07", false, false, false, false, false,
     "0;title\x07"},
    {"code below 0x30 after ESC is not matched", "\x1b(B", false, false, false, false, false,
     "\x1b(B"},
    {"two-character sequences removed",
     "\x1b"
     "7\x1b"
     "8\x1bM\x1b=x",
     false, false, false, false, false, "x"},
    {"ESC at the very end stays", "abc\x1b", false, false, false, false, false, "abc\x1b"},
    {"text without ESC unchanged", "plain text\r\n", false, false, false, false, false,
     "plain text\r\n"},
    {"ESC inside the parameters belongs to the first match", "\x1b[1\x1b[31mX", true, false, false,
     false, false, "\x1b[1\x1b[31mX"},
    {"non-colour CSI removed among kept colours", "\x1b[31m\x1b[2Kred\x1b[m", true, false, false,
     false, false, "\x1b[31mred\x1b[m"},
    {"many unfinished CSIs", "\x1b[\x1b[\x1b[1", false, false, false, false, false, "1"},
};

} // namespace

TEST_P(EscapeFilterTable, Filters)
{
    const FilterCase &c = GetParam();
    EscapeFilter filter;
    filter.ConvertESCD = c.convertD;
    filter.HandleEscHome = c.home;
    filter.HandleEscEnd = c.end;
    filter.HandleEscClear = c.clear;
    EXPECT_EQ(filter.DeleteANSIescapes(c.input, c.keepColour), c.expected);
}

// The rows are numbered by position in the test names, so a row put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Examples, EscapeFilterTable, ::testing::ValuesIn(filterCases));

TEST(EscapeFilter, HugeCursorBackIsBounded)
{
    EscapeFilter filter;
    filter.ConvertESCD = true;
    // Twenty nines are too large for a 64-bit integer, so the count must be capped, not wrapped or
    // dropped. The 2 in the expected size stands for the x and the y.
    const QByteArray out = filter.DeleteANSIescapes("x\x1b[99999999999999999999Dy", false);
    EXPECT_EQ(out.size(), 2 + EscapeFilter::maxCursorBack);
    EXPECT_TRUE(out.startsWith('x'));
    EXPECT_TRUE(out.endsWith("\by"));
}

TEST(EscapeFilter, GarbageNeverCrashesAndNeverGrowsWithoutCursorBack)
{
    // Every arrangement of the bytes the scanner cares about, up to a length of 6.
    const QByteArray alphabet("\x1b[m;5D2(", 8);
    EscapeFilter filter;
    // ConvertESCD is not switched on here because the conversion can lengthen a text: the four
    // bytes of ESC[5D become five backspaces.
    filter.HandleEscClear = true;
    QByteArray text;
    for (int code = 0; code < 8 * 8 * 8 * 8 * 8 * 8; ++code) {
        text.clear();
        // The six base-8 digits of code pick the bytes, lowest digit first. Code 0 is six ESCs,
        // and code 1 is a [ followed by five ESCs.
        for (int rest = code, i = 0; i < 6; ++i, rest /= 8)
            text.append(alphabet[rest % 8]);
        for (const bool keep : {false, true}) {
            const QByteArray out = filter.DeleteANSIescapes(text, keep);
            // ASSERT stops at the first failure; with 262144 texts tried twice, EXPECT could flood
            // the log.
            ASSERT_LE(out.size(), text.size()) << text.toHex().constData();
        }
    }
}
