/*
 * Pins how backslash escapes in macro text become the bytes that are sent. A table gives exact
 * results, above all for escapes that could combine with one another, and a random test checks
 * what must hold for any input.
 */
#include "PrintQt.h"
#include "transmit/MacroEscapes.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct EscapeCase
{
    const char *name;
    QByteArray written;
    QByteArray sent;
};

// Names a failing case by its name and not by its raw bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MacroEscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(MacroEscapeTest, ExpandsToTheSentBytes)
{
    EXPECT_EQ(MacroEscapes::expand(GetParam().written), GetParam().sent);
}

// C++ halves the backslashes, so "\\x5c101" is the text \x5c101. Hex is expanded before octal:
// this becomes \101, and octal 101 is 65, the letter A. The result of an octal escape is not read
// again. Octal values keep their low eight bits: 777 is 511, which gives 255. Lengths are given
// where a zero byte would end the literal.
const EscapeCase escapeCases[] = {
    {"CrLf", "AT\\r\\n", "AT\r\n"},
    {"AllSingleLetters", "\\a\\b\\t\\n\\v\\f\\r", "\a\b\t\n\v\f\r"},
    {"EscapedBackslashes", "C:\\\\temp\\\\new", "C:\\temp\\new"},
    {"EscapedBackslashNeverCombines", "\\\\x41", "\\x41"},
    {"ThreeBackslashesAndLetter", "\\\\\\n", "\\\n"},
    {"Hex", "\\x41\\x62", "Ab"},
    {"HexLowerAndUpperDigits", "\\x4a\\x4A", "JJ"},
    {"HexIncomplete", "\\x4", "\\x4"},
    {"HexNotADigit", "\\x4G", "\\x4G"},
    {"HexUpperXStaysAsWritten", "\\X41", "\\X41"},
    {"HexBackslashNotReadAsLetter", "\\x5cn", "\\n"},
    {"HexBackslashReadAsOctal", "\\x5c101", "A"},
    {"HexDigitsFormOctal", "\\x5c\\x31\\x30\\x31", "A"},
    {"Octal", "\\101\\102", "AB"},
    {"OctalModulo", QByteArray("\\777\\400", 8), QByteArray("\xff\x00", 2)},
    {"OctalNotEnoughDigits", "\\8 \\08", "\\8 \\08"},
    {"OctalBackslashNotReread", "\\134101", "\\101"},
    {"UpperCaseLettersStay", "\\R\\N", "\\R\\N"},
    {"UnknownStays", "\\q", "\\q"},
    {"TrailingBackslash", "end\\", "end\\"},
    {"Empty", "", ""},
    {"HighBytesUntouched", "\xe4\xf6\\t", "\xe4\xf6\t"},
};

// The names become parts of test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Escapes, MacroEscapeTest, ::testing::ValuesIn(escapeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MacroEscapesTest, ArbitraryBytesNeverCrashAndNeverGrow)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(99);
    const char alphabet[] = "\\\\abtnvfrx0123456789AFG";
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        const int length = rng.bounded(24);
        for (int i = 0; i < length; ++i) {
            // The last byte of the array is the closing zero, hence the minus 1. The backslash is
            // in the alphabet twice to make escapes more frequent.
            text.append(rng.bounded(5) == 0 ? char(rng.bounded(256))
                                            : alphabet[rng.bounded(int(sizeof alphabet) - 1)]);
        }
        // An escape takes at least two bytes and yields one, and whatever is not an escape stays
        // as it is, so the result cannot be longer.
        EXPECT_LE(MacroEscapes::expand(text).size(), text.size());
        if (!text.contains('\\')) {
            EXPECT_EQ(MacroEscapes::expand(text), text);
        }
    }
}

} // namespace
