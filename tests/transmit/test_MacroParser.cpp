/*
 * Pins how macro text is cut into text parts and tag parts, with the repeat count taken out
 * separately. The parts are still raw: \< and \> become plain brackets, but other escapes such as
 * \r stay as written, and tag values are not checked. A table fixes the exact cuts, and random
 * input checks what must hold for any text.
 */
#include "PrintQt.h"
#include "transmit/MacroParser.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using T = MacroPart::Types;

struct Piece
{
    T type;
    QByteArray value;
};

struct ParseCase
{
    const char *name;
    QByteArray macro;
    // 1 when there is no repeat tag, 0 for an endless macro, and no higher than the largest int.
    int repeat;
    std::vector<Piece> pieces;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class MacroParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(MacroParseTest, CutsTheMacroIntoPieces)
{
    const ParseCase &c = GetParam();
    const ParsedMacro parsed = MacroParser::parse(c.macro);
    EXPECT_EQ(parsed.repeatCount, c.repeat);
    QList<MacroPart> expected;
    for (const Piece &p : c.pieces)
        expected.append(MacroPart(p.type, p.value));
    // Compares type, value and order, so an empty text part too many or too few fails as well.
    EXPECT_EQ(parsed.parts, expected);
}

// Each tag has a text part before it, even an empty one, but no empty part follows the last tag.
// The first repeat tag is removed before the cutting, so the text around it joins: "a<REPEAT\t4>b"
// is one part, "ab". A tag runs from the first < to the nearest > on the same line, which cuts
// "<<b>>" into "<<b>" and ">". A tag with an unknown word becomes a text part of its own, brackets
// included.
const ParseCase parseCases[] = {
    {"TextDelayText",
     "AT\\r<delay 2>ATZ\\r",
     1,
     {{T::Text, "AT\\r"}, {T::Delay, "2"}, {T::Text, "ATZ\\r"}}},
    {"RepeatThree", "<repeat 3>PING\\r<delay 0.5>", 3, {{T::Text, "PING\\r"}, {T::Delay, "0.5"}}},
    {"RepeatWithoutNumberIsEndless", "<repeat>", 0, {}},
    {"RepeatZeroIsEndless", "<repeat 0>x", 0, {{T::Text, "x"}}},
    {"RepeatAnyCaseAndTab", "a<REPEAT\t4>b", 4, {{T::Text, "ab"}}},
    {"RepeatHugeIsBounded", "<repeat 99999999999999>", std::numeric_limits<int>::max(), {}},
    {"RepeatWithBlankBeforeBracketIsText",
     "<repeat 2 >",
     1,
     {{T::Text, ""}, {T::Text, "<repeat 2 >"}}},
    {"OnlyFirstRepeatCounts",
     "<repeat 2>x<repeat 5>",
     2,
     {{T::Text, "x"}, {T::Text, "<repeat 5>"}}},
    {"TagWordsIgnoreCase",
     "<DELAY 1><Rts on>",
     1,
     {{T::Text, ""}, {T::Delay, "1"}, {T::Text, ""}, {T::RTS, "on"}}},
    {"LinesAndDelayWithoutText",
     "<rts off><delay 0.1><rts on>",
     1,
     {{T::Text, ""},
      {T::RTS, "off"},
      {T::Text, ""},
      {T::Delay, "0.1"},
      {T::Text, ""},
      {T::RTS, "on"}}},
    {"DtrAndBreaks",
     "<dtr on><break 0.25><BREAK off><break on>",
     1,
     {{T::Text, ""},
      {T::DTR, "on"},
      {T::Text, ""},
      {T::Break, "0.25"},
      {T::Text, ""},
      {T::Break, "off"},
      {T::Text, ""},
      {T::Break, "on"}}},
    {"ValueLosesBlanks", "<delay  1 . 5 >", 1, {{T::Text, ""}, {T::Delay, "1.5"}}},
    {"TagThatMerelyBeginsWithAWord", "<delayed 5>", 1, {{T::Text, ""}, {T::Delay, "ed5"}}},
    {"UnknownTagIsText", "<xyz>", 1, {{T::Text, ""}, {T::Text, "<xyz>"}}},
    {"EscapedBrackets", "a \\<b\\> c", 1, {{T::Text, "a <b> c"}}},
    {"EscapedTagIsText", "\\<delay 1\\>", 1, {{T::Text, "<delay 1>"}}},
    {"SpacedComparisonIsText",
     "1 < 2 > 0",
     1,
     {{T::Text, "1 "}, {T::Text, "< 2 >"}, {T::Text, " 0"}}},
    {"TagDoesNotSpanLines", "a<b\nc>d", 1, {{T::Text, "a<b\nc>d"}}},
    {"TagAfterBrokenOneOnNextLine",
     "x<a\r\n<dtr on>y",
     1,
     {{T::Text, "x<a\r\n"}, {T::DTR, "on"}, {T::Text, "y"}}},
    {"ShortestFromFirstBracket", "<<b>>", 1, {{T::Text, ""}, {T::Text, "<<b>"}, {T::Text, ">"}}},
    {"LoneBrackets", "a>b<", 1, {{T::Text, "a>b<"}}},
    {"Empty", "", 1, {}},
    {"BinaryBytesPassThrough",
     QByteArray("\x00\xff<delay 1>\x80", 12),
     1,
     {{T::Text, QByteArray("\x00\xff", 2)}, {T::Delay, "1"}, {T::Text, "\x80"}}},
};

// The first field of each case ends up in the name of its test, so it may hold neither blanks nor
// signs and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Macros, MacroParseTest, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MacroParserTest, MalformedInputNeverCrashes)
{
    // The seed is fixed, so a text that fails comes up again on the next run.
    QRandomGenerator rng(1234);
    // Holds the brackets, the backslash, line ends and the letters of "repeat" and "delay", so
    // that tags and broken tags turn up by chance. About one byte in four is taken from the whole
    // range instead.
    const char alphabet[] = "<>\\ \r\nrepatdlyb0123456789.x";
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        const int length = rng.bounded(40);
        for (int i = 0; i < length; ++i) {
            text.append(rng.bounded(4) == 0 ? char(rng.bounded(256))
                                            : alphabet[rng.bounded(int(sizeof alphabet) - 1)]);
        }
        const ParsedMacro parsed = MacroParser::parse(text);
        EXPECT_GE(parsed.repeatCount, 0);
        // Parts are cut out of the input and unescaping can just shorten them, so none may be
        // longer than the whole text.
        for (const MacroPart &part : parsed.parts)
            EXPECT_LE(part.Value().size(), text.size());
    }
}

TEST(MacroParserTest, TextWithoutTagsOrEscapesIsOnePiece)
{
    // The lone > opens nothing, so it does not split the text.
    const QByteArray text = "plain text, no tags > here";
    const ParsedMacro parsed = MacroParser::parse(text);
    // first() needs a list that is not empty, so a wrong count must stop the test here.
    ASSERT_EQ(parsed.parts.size(), 1);
    EXPECT_EQ(parsed.parts.first(), MacroPart(T::Text, text));
}

} // namespace
