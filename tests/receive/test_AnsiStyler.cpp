/*
 * Checks how text with ANSI colour and style sequences is split into pieces of one style with the
 * sequences removed. One table of inputs and expected runs is put through both forms of the
 * styler, the one that returns runs and the one that edits the string and fills a span list. The
 * remaining tests cover what passes between calls: with the second argument true, a call starts
 * from the style in which the last one ended, kept in LastStyleRun.
 */
#include "receive/AnsiStyler.h"

#include <gtest/gtest.h>

#include <array>

// Kept outside the unnamed namespace because GoogleTest finds a printer by the namespace of its
// type. The stream goes back to decimal after the colour, or later numbers would come out in
// hexadecimal.
void PrintTo(const AnsiStyleRun &run, std::ostream *os)
{
    *os << '"' << run.text.toStdString() << "\" #" << std::hex << run.style.color << std::dec
        << (run.style.bold ? " bold" : "") << (run.style.italic ? " italic" : "")
        << (run.style.underline ? " underline" : "") << (run.style.hidden ? " hidden" : "");
}

namespace {

// Any table of distinct colours serves: the styler only indexes it.
QList<QColor> makePalette()
{
    QList<QColor> palette;
    // Red equals the index, which keeps the entries distinct: entry 1 is (1, 254, 7) and entry 196
    // is (196, 59, 92), as 196 * 7 = 1372 leaves 92.
    for (int i = 0; i < 256; ++i)
        palette.append(QColor::fromRgb(qRgb(i, 255 - i, (i * 7) % 256)));
    return palette;
}

// Must stay above styleCases: objects of one source file are initialised in the order of their
// definitions, and the table reads palette entries.
const QList<QColor> palette = makePalette();
const QRgb defaultColor = qRgb(10, 20, 30);
const QRgb echoColor = qRgb(200, 0, 200);

// Returns a new styler, so that no style is carried from one test into another.
AnsiStyler makeStyler()
{
    AnsiStyler styler;
    styler.defaultColor = defaultColor;
    styler.LocalEchoColor = echoColor;
    styler.palette = palette;
    return styler;
}

// The members of AnsiStyle are given by position: colour, bold, italic, underline, hidden. Those
// left out are false.
AnsiStyle plain(QRgb color = defaultColor)
{
    return AnsiStyle{color};
}

AnsiStyle bold(QRgb color = defaultColor)
{
    return AnsiStyle{color, true};
}

struct StyleCase
{
    const char *name;
    QString input;
    QList<AnsiStyleRun> runs;
};

// Names the row in a test's output, in place of a dump of its bytes.
void PrintTo(const StyleCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnsiRuns : public ::testing::TestWithParam<StyleCase>
{
};

// A few rows show rules that are easy to break. 2 and 5 reset the style when alone in a sequence
// but do nothing beside other parameters, so 48;5;1 ends as bold through its last 1, and
// 48;2;0;0;0 resets through its zeros. 7 drops everything but hidden. Hidden text keeps one space
// per character, not per UTF-16 unit: the emoji takes two units and gives one space. Colour
// components are clamped, 300 to 255 and -5 to 0, while a palette index outside 0 to 255 leaves
// the colour as it was.
const StyleCase styleCases[] = {
    {"no sequence", "plain", {{"plain", plain()}}},
    {"colour and reset",
     "a\x1b[31mb\x1b[0mc",
     {{"a", plain()}, {"b", plain(palette[1].rgb())}, {"c", plain()}}},
    {"bold on and off", "\x1b[1mbold\x1b[22mplain", {{"bold", bold()}, {"plain", plain()}}},
    {"palette entry", "\x1b[38;5;196mx", {{"x", plain(palette[196].rgb())}}},
    {"rgb colour", "\x1b[38;2;255;128;0mx", {{"x", plain(qRgb(255, 128, 0))}}},
    {"rgb with two components leaves the colour",
     "\x1b[32m\x1b[38;2;255;128mx",
     {{"x", plain(palette[2].rgb())}}},
    {"2 alone resets", "\x1b[1m\x1b[2mx", {{"x", plain()}}},
    {"5 alone resets", "\x1b[4m\x1b[5mx", {{"x", plain()}}},
    {"1;2 only sets bold", "\x1b[1;2mx", {{"x", bold()}}},
    {"7 keeps hidden",
     "\x1b[8;1;3;4;31m\x1b[7mabc",
     {{"   ", AnsiStyle{defaultColor, false, false, false, true}}}},
    {"hidden characters become one space each",
     QString::fromUtf8("\x1b[8m\u00e9\U0001F600"),
     {{"  ", AnsiStyle{defaultColor, false, false, false, true}}}},
    {"hidden text becomes spaces",
     "\x1b[8mabcdef\x1b[0mx",
     {{"      ", AnsiStyle{defaultColor, false, false, false, true}}, {"x", plain()}}},
    {"background palette is ignored", "\x1b[48;5;1mx", {{"x", bold()}}},
    {"background rgb resets", "\x1b[1m\x1b[48;2;0;0;0mx", {{"x", plain()}}},
    {"bright colours",
     "\x1b[90ma\x1b[97mb",
     {{"a", plain(palette[8].rgb())}, {"b", plain(palette[15].rgb())}}},
    {"39 default colour keeps bold", "\x1b[1;34m\x1b[39mx", {{"x", bold()}}},
    {"italic and underline",
     "\x1b[3;4mx\x1b[23;24my",
     {{"x", AnsiStyle{defaultColor, false, true, true, false}}, {"y", plain()}}},
    {"local echo colour", "\x1b[99mtyped\x1b[0m", {{"typed", plain(echoColor)}}},
    {"empty parameters count as 0", "\x1b[1m\x1b[mx\x1b[;1my", {{"x", plain()}, {"y", bold()}}},
    {"other escape sequences stay as text", "a\x1b[2Kb", {{"a\x1b[2Kb", plain()}}},
    {"unfinished sequence stays as text", "a\x1b[31", {{"a\x1b[31", plain()}}},
    {"bad palette index changes nothing",
     "\x1b[32m\x1b[38;5;256ma\x1b[38;5;-1mb\x1b[38;5;99999999999999mc",
     {{"a", plain(palette[2].rgb())},
      {"b", plain(palette[2].rgb())},
      {"c", plain(palette[2].rgb())}}},
    {"rgb components are clamped", "\x1b[38;2;300;-5;7mx", {{"x", plain(qRgb(255, 0, 7))}}},
    {"blanks around parameters", "\x1b[ 1 ; 31 mx", {{"x", bold(palette[1].rgb())}}},
    {"adjacent sequences give no empty run", "\x1b[1m\x1b[31m\x1b[4m", {}},
};

} // namespace

TEST_P(AnsiRuns, Styles)
{
    AnsiStyler styler = makeStyler();
    EXPECT_EQ(styler.StyleTextData(GetParam().input, false), GetParam().runs);
}

// The in-place form gives the same pieces, also into a span list and a string that still hold
// the longer result of an earlier call.
TEST_P(AnsiRuns, InPlaceGivesTheSameRuns)
{
    AnsiStyler styler = makeStyler();
    QString text = QStringLiteral("\x1b[1mleft over from before\x1b[0m and more");
    QList<AnsiStyleSpan> spans;
    styler.StyleTextInPlace(text, false, spans);
    text = GetParam().input;
    // The assignment shares its data with the table's row; detaching gives the string a copy of
    // its own before it is edited in place.
    text.detach();
    styler.StyleTextInPlace(text, false, spans);
    QList<AnsiStyleRun> runs;
    qsizetype end = 0;
    // Spans count positions in the edited string. In the colour and reset row it becomes "abc"
    // with spans starting at 0, 1 and 2, each of length 1.
    for (const AnsiStyleSpan &span : spans) {
        EXPECT_EQ(span.start, end) << "pieces follow each other without gaps";
        end = span.start + span.length;
        runs.append({text.sliced(span.start, span.length), span.style});
    }
    // The string must be cut to the styled text. For a row of sequences alone, both sides are 0.
    EXPECT_EQ(end, text.size());
    EXPECT_EQ(runs, GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Examples, AnsiRuns, ::testing::ValuesIn(styleCases));

TEST(AnsiStyler, StyleCarriesAcrossReads)
{
    AnsiStyler styler = makeStyler();
    // A read holding just a sequence gives no run, yet its style has to be kept for the next read.
    EXPECT_TRUE(styler.StyleTextData(u"\x1b[1;31m", true).isEmpty());
    ASSERT_TRUE(styler.LastStyleRun.has_value());
    EXPECT_EQ(*styler.LastStyleRun, bold(palette[1].rgb()));

    const QList<AnsiStyleRun> next = styler.StyleTextData(u"still red\x1b[0m", true);
    EXPECT_EQ(next, (QList<AnsiStyleRun>{{"still red", bold(palette[1].rgb())}}));
    EXPECT_EQ(*styler.LastStyleRun, plain());

    // Without carrying, a call starts from the default style whatever came before.
    styler.StyleTextData(u"\x1b[32m", true);
    EXPECT_EQ(styler.StyleTextData(u"x", false), (QList<AnsiStyleRun>{{"x", plain()}}));
}

// The carried style holds a colour value, not a reference to the default. So x keeps palette entry
// 3, and the new default shows from the reset on.
TEST(AnsiStyler, CarriedColourOutlivesAChangedDefault)
{
    AnsiStyler styler = makeStyler();
    styler.StyleTextData(u"\x1b[33m", true);
    styler.defaultColor = qRgb(1, 1, 1);
    EXPECT_EQ(styler.StyleTextData(u"x\x1b[0my", true),
              (QList<AnsiStyleRun>{{"x", plain(palette[3].rgb())}, {"y", plain(qRgb(1, 1, 1))}}));
}

// The codes 33, 37 and 97 stand for entries 3, 7 and 15. With four entries the last two fall back
// to entry 3, and with an empty palette the colour stays the default.
TEST(AnsiStyler, SmallPaletteIsNotReadPastItsEnd)
{
    AnsiStyler styler = makeStyler();
    const QList<QColor> small{QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0), QColor(4, 0, 0)};
    styler.palette = small;
    EXPECT_EQ(styler.StyleTextData(u"\x1b[33ma\x1b[37mb\x1b[97mc", false),
              (QList<AnsiStyleRun>{{"a", plain(small[3].rgb())},
                                   {"b", plain(small[3].rgb())},
                                   {"c", plain(small[3].rgb())}}));
    styler.palette = {};
    EXPECT_EQ(styler.StyleTextData(u"\x1b[31mz", false), (QList<AnsiStyleRun>{{"z", plain()}}));
}

// The comparison is exact: black gives way to the system's colour, while (0, 0, 1) is kept.
TEST(AnsiStyler, DefaultColourFollowsTheWindowUnlessBlack)
{
    const QRgb system = qRgb(250, 250, 250);
    EXPECT_EQ(AnsiStyler::defaultTextColor(qRgb(0, 0, 0), system), system);
    EXPECT_EQ(AnsiStyler::defaultTextColor(qRgb(0, 0, 1), system), qRgb(0, 0, 1));
}

TEST(AnsiStyler, DripMatchesWholeWhenSequencesArriveWhole)
{
    // Pieces cut between sequences: carrying the style gives the same styled text.
    const QStringList pieces{"a\x1b[1;31mb", "cd", "\x1b[38;5;100me\x1b[8m", "fg\x1b[0mh"};
    AnsiStyler whole = makeStyler();
    const QList<AnsiStyleRun> expected = whole.StyleTextData(pieces.join(QString()), false);
    AnsiStyler drip = makeStyler();
    QList<AnsiStyleRun> got;
    for (const QString &piece : pieces)
        got += drip.StyleTextData(piece, true);
    // Merge neighbouring runs of one style, which a split naturally produces.
    QList<AnsiStyleRun> merged;
    // For instance "b" and "cd" arrive as two bold red runs and are joined to "bcd", as the whole
    // text gives them.
    for (const AnsiStyleRun &run : got) {
        if (!merged.isEmpty() && merged.back().style == run.style)
            merged.back().text += run.text;
        else
            merged.append(run);
    }
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(drip.LastStyleRun, whole.LastStyleRun);
}
