/*
 * Checks the two searches of TextSearch with tables of input and expected result. The plain search
 * ignores case and wraps to the start once; the hex search works on bytes, in the digit column or
 * the text column, and does not wrap. Each call is independent: the start position goes in, and
 * the position to keep for the next search comes back in the result.
 */
#include "capture/TextSearch.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

struct Step
{
    qsizetype findPos; // where the step starts (after Find Next's +1)
    bool found;
    qsizetype first;
    qsizetype count;
    qsizetype findPosAfter;
};

// In "abcabc" the match at 4 leaves findPos at 4, so the next step starts at 5, finds nothing up
// to the end and wraps to the match at 1. Stepping by one also finds overlapping matches, as
// "aaaa" shows. A miss resets findPos to 0.
TEST(TextSearch, PlainViewStepsAndWraps)
{
    const struct
    {
        const char *text;
        const char *pattern;
        QList<Step> steps;
    } cases[] = {
        {"abcabc", "BC", {{0, true, 1, 2, 1}, {2, true, 4, 2, 4}, {5, true, 1, 2, 1}}},
        {"aaaa", "aa", {{0, true, 0, 2, 0}, {1, true, 1, 2, 1}, {3, true, 0, 2, 0}}},
        // A new search without a match does not wrap; one from further on wraps once.
        {"abc", "x", {{0, false, -1, 0, 0}, {2, false, -1, 0, 0}}},
        // A position past the end (the text got shorter) wraps to the start.
        {"abc", "a", {{10, true, 0, 1, 0}}},
        // A match across a line end.
        {"one\ntwo", "E\nT", {{0, true, 2, 3, 2}}},
        {"abc", "", {{0, false, -1, 0, 0}}},
    };
    for (const auto &c : cases) {
        for (const Step &s : c.steps) {
            const TextSearch::Result r = TextSearch::plain(c.text, c.pattern, s.findPos);
            EXPECT_EQ(r.found, s.found) << c.text << " " << s.findPos;
            if (s.found) {
                EXPECT_EQ(r.first, s.first) << c.text << " " << s.findPos;
                EXPECT_EQ(r.count, s.count) << c.text;
            }
            EXPECT_EQ(r.findPos, s.findPosAfter) << c.text << " " << s.findPos;
        }
    }
}

// A match must start on a byte's first digit: 01 23 contains the digits "12", but only across two
// bytes. An odd digit count covers the last byte by half, so "012" selects two bytes.
TEST(TextSearch, HexDigitsMatchWholeBytes)
{
    const QByteArray abc("\x41\x42\x43");
    const QByteArray shifted("\x01\x23\x45");
    const struct
    {
        const char *name;
        QByteArray data;
        const char *pattern;
        qsizetype findPos;
        bool found;
        qsizetype first;
        qsizetype count;
    } cases[] = {
        {"spaced pairs", abc, "42 43", 0, true, 1, 2},
        {"pairs without blanks", abc, "4243", 0, true, 1, 2},
        {"lower case", abc, "4a 42 43", 0, false, -1, 0},
        {"lower-case digits", QByteArray("\x4a"), "4a", 0, true, 0, 1},
        {"from the byte after the last match", abc, "42 43", 3, false, -1, 0},
        {"a half-byte shift never matches", shifted, "12", 0, false, -1, 0},
        {"nor across the pairs of two bytes", QByteArray("\x14\x1f"), "41", 0, false, -1, 0},
        {"an odd last digit takes the next byte's first digit", shifted, "012", 0, true, 0, 2},
        {"a single digit", abc, "4", 1, true, 1, 1},
        {"not a hex digit", abc, "4G", 0, false, -1, 0},
        {"a match across rows", QByteArray(15, '\0') + "\xAA\xBB", "00 AA BB", 0, true, 14, 3},
    };
    for (const auto &c : cases) {
        const TextSearch::Result r = TextSearch::hex(c.data, c.pattern, 1, c.findPos, '.');
        EXPECT_EQ(r.found, c.found) << c.name;
        if (!c.found) {
            // Unlike the plain search, a miss leaves the position where it was.
            EXPECT_EQ(r.findPos, c.findPos) << c.name;
            continue;
        }
        EXPECT_EQ(r.first, c.first) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
        // The position is the last byte of the match, so for three bytes from 14 it is 16.
        EXPECT_EQ(r.findPos, c.first + c.count - 1) << c.name;
    }
}

TEST(TextSearch, HexTextColumnIgnoresCaseAndShowsThePlaceholder)
{
    // The literal is split because "\x01Cd" would be read as one long hex escape.
    const QByteArray data("ab\x01"
                          "Cd\x01");
    EXPECT_EQ(TextSearch::hex(data, "AB", 0, 0, '.').first, 0);
    EXPECT_EQ(TextSearch::hex(data, "b.c", 0, 0, '.').first, 1);
    // Byte 5 is 01, which the column shows as the placeholder.
    const TextSearch::Result second = TextSearch::hex(data, ".", 0, 3, '.');
    EXPECT_EQ(second.first, 5);
    EXPECT_EQ(second.findPos, 5);
    // The placeholder also matches itself.
    EXPECT_EQ(TextSearch::hex("x.y", "x.", 0, 0, '.').first, 0);
    EXPECT_FALSE(TextSearch::hex(data, "zz", 0, 0, '.').found);
    EXPECT_FALSE(TextSearch::hex(data, "", 0, 0, '.').found);
}

} // namespace
