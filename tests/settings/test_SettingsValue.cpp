/*
 * Checks the conversions between setting values and their text: numbers, hex bytes, colours, lists
 * and window frames. Two kinds of reading are told apart: the lenient ones take what they can from
 * a text and fall back to zero or an empty value, and the strict ones say whether the text is
 * valid as a whole. For reals and hex bytes the tests also check that a value survives being
 * written and read back.
 */
#include "settings/SettingsValue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SettingsValue;

TEST(SettingsValue, NumericParseReadsTheNumberAtTheStart)
{
    struct Case
    {
        const char *text;
        double value;
    };
    // Reading stops where the text no longer fits a number: 1.2.3 gives 1.2, and 2e, which has no
    // exponent digits, gives 2. nan counts as no number and gives 0.
    const Case cases[] = {
        {"74%", 74},    {"19200", 19200},
        {"-3.7", -3.7}, {"12.9", 12.9},
        {".5", 0.5},    {"+5", 5},
        {"  42", 42},   {"1e3", 1000},
        {"2e", 2},      {"abc", 0},
        {"", 0},        {"-", 0},
        {"&hFF", 255},  {"&h00AA3333", 0xAA3333},
        {"&hzz", 0},    {"nan", 0},
        {"info", 0},    {"1.2.3", 1.2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(numericParse(QString::fromUtf8(c.text)), c.value) << c.text;
    // Infinity is beyond every range, as 1e400 is; a word that only begins so is no number.
    constexpr double top = std::numeric_limits<double>::max();
    for (const char *text : {"inf", "INF", "+infinity", "1e400"})
        EXPECT_EQ(numericParse(QString::fromUtf8(text)), top) << text;
    for (const char *text : {"-inf", "-Infinity", "-1e400"})
        EXPECT_EQ(numericParse(QString::fromUtf8(text)), -top) << text;
}

TEST(SettingsValue, IntegersAreCutTowardZeroAndHeldToTheNearestEnd)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    EXPECT_EQ(toInteger(u"2.9"), 2);
    EXPECT_EQ(toInteger(u"-2.9"), -2);
    EXPECT_EQ(toInteger(u"-3.7"), -3);
    EXPECT_EQ(toInteger(u"2147483648"), 2147483648LL);
    EXPECT_EQ(toInteger(u"9223372036854775807"), top); // reads as 2^63: beyond the range
    // -2^63 is exact as a double, unlike the upper end, which rounds up to 2^63 and has to be held
    // back.
    EXPECT_EQ(toInteger(u"-9223372036854775808"), bottom);
    EXPECT_EQ(toInteger(u"9223372036854775808"), top);
    EXPECT_EQ(toInteger(u"1e308"), top);
    EXPECT_EQ(toInteger(u"-1e308"), bottom);
    EXPECT_EQ(toInteger(u"1e400"), top);
    EXPECT_EQ(toInteger(u"-1e400"), bottom);
    // Ten thousand nines exceed the range of a double, so the result is held at the top end, as
    // for 1e400.
    EXPECT_EQ(toInteger(QString(10000, u'9')), top);
    EXPECT_EQ(toInteger(u"1e-400"), 0);
    EXPECT_EQ(toInteger(u"NaN"), 0);
}

TEST(SettingsValue, RealsUseTheShortestTextThatReadsBack)
{
    for (double v : {0.0, 10.0, 1.0, -2.5, 0.1, 1.0 / 3.0, 1e-9, 123456789.125, 1e300}) {
        const QString text = realText(v);
        // A comma would mean that a locale's decimal sign got into the text.
        EXPECT_FALSE(text.contains(u',')) << qPrintable(text);
        // Compared exactly, as the text must give back the same double even for 1.0 / 3.0.
        EXPECT_EQ(numericParse(text), v) << qPrintable(text);
    }
    EXPECT_EQ(realText(10.0), "10");
    EXPECT_EQ(realText(0.1), "0.1");
}

TEST(SettingsValue, HexBytes)
{
    EXPECT_EQ(hexText(QByteArray("\r\n")), "0D 0A");
    // The length is passed because the bytes start with a NUL, where a plain C string would end.
    EXPECT_EQ(hexText(QByteArray("\x00\x1b", 2)), "00 1B");
    EXPECT_EQ(hexText(QByteArray()), "");
    struct Case
    {
        const char *text;
        QByteArray bytes;
    };
    // Digits are read in pairs, and one left over makes a byte of its own: 0D 0 gives 0D 00. A
    // pair counts up to its first bad digit, so 1g gives 01 and zz gives 00.
    const Case cases[] = {
        {"0D 0A", "\r\n"},
        {"0d0a", "\r\n"},
        {"", ""},
        {"   ", ""},
        {"A", "\x0a"},
        {"0D 0", QByteArray("\r\0", 2)},
        {"zz", QByteArray(1, '\0')},
        {"1g", "\x01"},
        {"FF", "\xff"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hexBytes(QString::fromLatin1(c.text)), c.bytes) << c.text;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(hexBytes(hexText(all)), all);
}

TEST(SettingsValue, Colours)
{
    EXPECT_EQ(colourText(0xAA3333), "&h00AA3333");
    EXPECT_EQ(colourText(0), "&h00000000");
    EXPECT_EQ(colourValue(u"&h00AA3333"), 0xAA3333u);
    EXPECT_EQ(colourValue(u"&hFF123456"), 0xFF123456u); // high transparency byte survives
    EXPECT_EQ(colourValue(u"&h1FF123456"), 0u);         // no 32-bit number
    EXPECT_EQ(colourValue(u"junk"), 0u);
    const QColor opaque(0xAA, 0x33, 0x33);
    EXPECT_EQ(colourFromQColor(opaque), 0xAA3333u);
    EXPECT_EQ(colourToQColor(0xAA3333), opaque);
    // The top byte holds transparency, the reverse of QColor's alpha: 0 is opaque and FF gives
    // alpha 0.
    EXPECT_EQ(colourToQColor(0xFF000000).alpha(), 0);
    EXPECT_EQ(colourOf(QVariant::fromValue(opaque)), 0xAA3333u);
    EXPECT_EQ(colourOf(QVariant(0x123456u)), 0x123456u);
}

TEST(SettingsValue, ListsFramesAndLineBreaks)
{
    // Empty text is an empty list, not a list with one empty entry, yet a trailing tab does add an
    // empty entry.
    EXPECT_EQ(listValue(QString()), QStringList());
    EXPECT_EQ(listValue("a\tb"), QStringList({"a", "b"}));
    EXPECT_EQ(listValue("a\t"), QStringList({"a", ""}));
    // 100 tabs would give 101 entries; the second argument caps them at 10.
    EXPECT_EQ(listValue(QString(100, u'\t'), 10).size(), 10);
    EXPECT_EQ(listText({"a", "b"}), "a\tb");

    bool ok = false;
    EXPECT_EQ(frameValue("10,20,300,200", &ok), QRect(10, 20, 300, 200));
    EXPECT_TRUE(ok);
    frameValue("10,20,300", &ok);
    EXPECT_FALSE(ok);
    // A frame needs exactly four numbers, so a fifth is refused as well.
    frameValue("1,2,3,4,5", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(frameText(QRect(10, 20, 300, 200)), "10,20,300,200");

    // CR LF counts as one break and becomes a single blank.
    EXPECT_EQ(withoutLineBreaks("a\r\nb\rc\nd"), "a b c d");
    EXPECT_EQ(withoutLineBreaks("plain"), "plain");
}

// The strict forms read a value whole: what reads only in part, or as no number, is not one.
TEST(SettingsValue, StrictFormsTakeOnlyWholeValues)
{
    struct Case
    {
        const char *text;
        bool number;
        bool hexBytes;
        bool colour;
    };
    // The three answers are independent: 1e is no number yet valid hex digits, and empty text is
    // valid as no bytes. 1e400 is a number although it exceeds a double's range. A colour must
    // also fit in 32 bits, so 4294967295 passes and 4294967296 does not.
    const Case cases[] = {
        {"19200", true, true, true},
        {"-3.7", true, false, true},
        {"+5", true, false, true},
        {".5", true, false, true},
        {"1.", true, false, true},
        {"1e+300", true, false, false},
        {"1E-3", true, false, true},
        {"1e400", true, true, false},
        {"", false, true, false},
        {"-", false, false, false},
        {".", false, false, false},
        {"1e", false, true, false},
        {"1.2.3", false, false, false},
        {" 5", false, true, false},
        {"5 ", false, true, false},
        {"nan", false, false, false},
        {"-nan", false, false, false},
        {"inf", false, false, false},
        {"-Infinity", false, false, false},
        {"0x10", false, false, false},
        {"&h10", true, false, true},
        {"&H4B00", true, false, true},
        {"&hFF123456", true, false, true},
        {"&h1FF123456", true, false, false},
        {"&h10x", false, false, false}, // text after the number
        {"4abc", false, true, false},
        {"-&h10", false, false, false}, // forms the numeric parse reads as no number
        {"&h-10", false, false, false},
        {"&O17", false, false, false},
        {"&B101", false, false, false},
        {"&h", false, false, false},
        {"&hZZ", false, false, false},
        {"0D 0a", false, true, false},
        {"4294967295", true, true, true},
        {"4294967296", true, true, false},
        {"-2147483649", true, false, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(isNumber(text), c.number) << c.text;
        EXPECT_EQ(isHexBytes(text), c.hexBytes) << c.text;
        EXPECT_EQ(isColour(text), c.colour) << c.text;
    }
}
