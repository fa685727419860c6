/*
 * Checks the functions that turn setting values into the words written in a settings file and
 * back. A table lists for each word family its values, its words and what happens outside them,
 * and one test runs every row in both directions. Further tests cover aliases, the two forms of
 * parity, booleans and baud rates, which depend on a list of known rates that the caller passes
 * in.
 */
#include "core/SettingsMap.h"
#include "settings/SettingsConversions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SettingsConversions;

namespace {

struct WordFamily
{
    SettingWords words;
    QList<std::pair<qint64, QString>> written; // every value and its word
    qint64 outside;                            // a value outside the table
    QString outsideWord;                       // what it is written as
    qint64 unmatched;                          // what an unknown word reads as
};

// Values do not always start at zero: StopBits begins at -1 with the word 0. The fallback differs
// too, as unknown DataBits read as 3, the word 8, where the other families give 0. A row's
// outsideWord must itself read as its unmatched value.
const WordFamily kFamilies[] = {
    {SettingWords::DataBits, {{0, "5"}, {1, "6"}, {2, "7"}, {3, "8"}}, 4, "", 3},
    {SettingWords::Parity, {{0, "N"}, {1, "O"}, {2, "E"}, {3, "S"}, {4, "M"}}, 7, "", 0},
    {SettingWords::StopBits, {{-1, "0"}, {0, "1"}, {1, "1.5"}, {2, "2"}}, 3, "", 0},
    {SettingWords::EnterKey,
     {{0, "CRLF"}, {1, "CR"}, {2, "LF"}, {3, "Custom"}, {4, "None"}},
     5,
     "",
     0},
    {SettingWords::TerminalMode, {{0, "Raw"}, {1, "Line"}}, 2, "", 0},
    {SettingWords::ViewerMode, {{0, "Plain"}, {1, "Hex"}, {2, "Chart"}, {3, "Raster"}}, 4, "", 0},
    {SettingWords::CaptureFormat, {{0, "Raw"}, {1, "Hex"}, {2, "Plain"}}, 5, "Unknown", 0},
    {SettingWords::TimeStampFormat, {{0, "DateTime"}, {1, "Time"}, {2, "Time+Millis"}}, 3, "", 0},
    {SettingWords::ChartXAxisDataSource,
     {{0, "None"}, {1, "FromFirstDataColumn"}, {2, "FromTimestamps"}},
     3,
     "",
     0},
    {SettingWords::TimeReference, {{0, "ElapsedTime"}, {1, "TimeOfDay"}}, 2, "ElapsedTime", 0},
    {SettingWords::FileXferMode,
     {{0, "Raw"}, {1, "XMODEM"}, {2, "XMODEMCRC"}, {3, "XMODEM1K"}, {4, "YMODEM"}},
     9,
     "Unknown",
     0},
};

} // namespace

TEST(SettingsConversions, EveryWordTableRoundTripsInAnyLetterCase)
{
    for (const WordFamily &f : kFamilies) {
        SCOPED_TRACE(int(f.words));
        for (const auto &[value, word] : f.written) {
            EXPECT_EQ(wordFor(f.words, value), word);
            EXPECT_EQ(valueFor(f.words, word), value);
            EXPECT_EQ(valueFor(f.words, word.toLower()), value);
            EXPECT_EQ(valueFor(f.words, word.toUpper()), value);
        }
        EXPECT_EQ(wordFor(f.words, f.outside), f.outsideWord);
        // A value outside the table does not survive a round trip: DataBits 4 is written as an
        // empty word, which reads as 3.
        EXPECT_EQ(valueFor(f.words, f.outsideWord), f.unmatched);
        EXPECT_EQ(valueFor(f.words, QStringLiteral("no such word")), f.unmatched);
        EXPECT_EQ(valueFor(f.words, QString()), f.unmatched);
    }
}

TEST(SettingsConversions, ReadAliasesAndExactMatching)
{
    struct Case
    {
        SettingWords words;
        const char *text;
        qint64 value;
    };
    // Matching compares text and not numbers, so 1.50 is unknown and gives 0 rather than the 1 of
    // 1.5. DataBits 9 falls back to 3.
    const Case cases[] = {
        {SettingWords::ViewerMode, "Graph", 2},
        {SettingWords::ViewerMode, "graph", 2},
        {SettingWords::ViewerMode, "GRAPH", 2},
        {SettingWords::ViewerMode, " Hex", 0}, // the conversion itself does not trim
        {SettingWords::StopBits, "1.50", 0},
        {SettingWords::StopBits, "0", -1},
        {SettingWords::DataBits, "9", 3},
        {SettingWords::Parity, "e", 2},
        {SettingWords::Parity, "even", 2},
        {SettingWords::Parity, "Mark", 4},
        {SettingWords::TimeStampFormat, "AbsDateTime", 0},
        {SettingWords::TimeStampFormat, "AbsTime", 1},
        {SettingWords::TimeStampFormat, "RelTime", 2},
        {SettingWords::TimeReference, "Elapsed", 0},
        {SettingWords::TimeReference, "timeofday", 1},
        {SettingWords::FileXferMode, "xmodem1k", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueFor(c.words, QString::fromUtf8(c.text)), c.value) << c.text;
    // A word read through an alias is written back in its own form.
    EXPECT_EQ(c_TimeStampFormat_val2str(c_TimeStampFormat_str2val("RelTime")), "Time+Millis");
    EXPECT_EQ(c_TimeReference_val2str(-1), "ElapsedTime");
}

TEST(SettingsConversions, ParityLongAndShortForms)
{
    const char *longWords[] = {"None", "Odd", "Even", "Space", "Mark"};
    const char *shortWords[] = {"N", "O", "E", "S", "M"};
    // The position in both arrays is the parity value itself, so their order matters.
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ(c_Parity_val2str(v, true), longWords[v]);
        EXPECT_EQ(c_Parity_val2str(v, false), shortWords[v]);
        EXPECT_EQ(c_Parity_str2val(longWords[v]), v);
    }
    EXPECT_EQ(c_Parity_val2str(7, true), "");
    EXPECT_EQ(c_Parity_val2str(-1, false), "");
}

TEST(SettingsConversions, Booleans)
{
    EXPECT_EQ(c_bool2str(true), "true");
    EXPECT_EQ(c_bool2str(false), "false");
    for (const char *yes : {"true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(c_str2bool(yes)) << yes;
    // Only the word true is accepted, in any letter case and without trimming, so 1 and yes read
    // as false.
    for (const char *no : {"1", "yes", "", " true", "false", "truee"})
        EXPECT_FALSE(c_str2bool(no)) << no;
}

TEST(SettingsConversions, BaudRateAgainstTheWindowList)
{
    const QList<qint64> rates = SettingsMap::standardBaudRates();
    EXPECT_EQ(c_BaudRate_val2str(57600, rates), "57600");
    // 12345 is not in the list, so it is written as 9600. A custom rate has to be added to the
    // list before it can be saved.
    EXPECT_EQ(c_BaudRate_val2str(12345, rates), "9600");

    struct Case
    {
        const char *text;
        qint64 rate;
        bool custom;
    };
    // A fraction is cut off, so 115200.9 matches the standard 115200. Zero, negative numbers and
    // text that is no number give 9600, and a positive rate missing from the list is marked as
    // new.
    const Case cases[] = {
        {"57600", 57600, false},
        {"115200.9", 115200, false},
        {"12345", 12345, true},
        {"0", 9600, false},
        {"-300", 9600, false},
        {"abc", 9600, false},
        // Too large for a 64-bit integer: the largest, held to the setting's limit by the reader.
        {"1e30", std::numeric_limits<qint64>::max(), true},
        {"99999999999999999999", std::numeric_limits<qint64>::max(), true},
    };
    for (const Case &c : cases) {
        const BaudRateReading r = c_BaudRate_str2val(c.text, rates);
        EXPECT_EQ(r.rate, c.rate) << c.text;
        EXPECT_EQ(r.newCustomRate, c.custom) << c.text;
    }
}

TEST(SettingsConversions, CustomBaudRateJoinsTheListAndIsWrittenBack)
{
    SettingsMap map;
    const BaudRateReading r = c_BaudRate_str2val("12345", map.baudRates());
    ASSERT_TRUE(r.newCustomRate);
    // Reading only reports a new rate and leaves the list alone. After this call the same text is
    // no longer new, and 12345 is written as itself instead of 9600.
    map.addCustomBaudRate(r.rate);
    EXPECT_EQ(map.customBaudRate(), 12345);
    EXPECT_EQ(c_BaudRate_val2str(12345, map.baudRates()), "12345");
    EXPECT_FALSE(c_BaudRate_str2val("12345", map.baudRates()).newCustomRate);
}
