/*
 * Pins what the Enter key and the number pad's Enter send. The first works on line ends in a text,
 * the second on the ETX byte (0x03) that stands for the key, and each has its own mode and custom
 * sequence in the settings. Each test sets the other key's mode to 4, which sends nothing, so
 * reading the wrong field would show at once.
 */
#include "PrintQt.h"
#include "transmit/EnterKeyEmulation.h"

#include <gtest/gtest.h>

namespace {

struct EnterCase
{
    int mode;
    QByteArray custom;
    KeyModifiers modifiers;
    QByteArray text;
    QByteArray expected;
};

TEST(EnterKeyEmulationTest, ReplacesEveryLineEnd)
{
    // The fields are Control, Shift and Option, in this order.
    const KeyModifiers none{};
    const KeyModifiers shift{false, true, false};
    const KeyModifiers option{false, false, true};
    const KeyModifiers both{false, true, true};
    // Modes 0 to 4 give CR LF, CR, LF, the custom bytes and nothing; an unknown mode such as 9
    // acts like 0. CR LF counts as one line end but LF CR as two, so "b\n\rc" gets two sequences.
    // Shift sends CR, Option LF and both together CR LF, whatever the mode.
    const EnterCase cases[] = {
        {0, {}, none, "one\ntwo\r\n", "one\r\ntwo\r\n"},
        {0, {}, none, "a\rb\n\rc", "a\r\nb\r\n\r\nc"},
        {1, {}, none, "one\ntwo\r\n", "one\rtwo\r"},
        {2, {}, none, "one\r\ntwo\r", "one\ntwo\n"},
        {3, "<EOL>", none, "one\ntwo", "one<EOL>two"},
        {3, {}, none, "one\r\ntwo\n", "onetwo"},
        {4, {}, none, "one\r\ntwo\n", "onetwo"},
        {9, {}, none, "x\r", "x\r\n"},
        {4, {}, shift, "a\nb", "a\rb"},
        {4, {}, option, "a\r\nb", "a\nb"},
        {1, {}, both, "a\nb", "a\r\nb"},
        {3, "!", {true, false, false}, "a\n", "a!"}, // Control plays no part here
        {0, {}, none, "", ""},
        {0, {}, none, "\x03", "\x03"},
    };
    for (const EnterCase &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " mode " + std::to_string(c.mode));
        EnterKeySettings settings;
        settings.EnterKeyEmulation = c.mode;
        settings.EnterKeyEmulationCustomSequence = c.custom;
        settings.NumPadEnterKeyEmulation = 4;
        EXPECT_EQ(EnterKeyEmulation::EmulateEnterKey(c.text, settings, c.modifiers), c.expected);
    }
}

TEST(EnterKeyEmulationTest, NumPadEnterReplacesOnlyEtx)
{
    EnterKeySettings settings;
    settings.EnterKeyEmulation = 4;
    for (int mode = 0; mode <= 4; ++mode) {
        settings.NumPadEnterKeyEmulation = mode;
        settings.NumPadEnterKeyEmulationCustomSequence = "#";
        // Without an ETX the text comes back unchanged in every mode, line ends included.
        EXPECT_EQ(EnterKeyEmulation::EmulateNumPadEnterKey("a\r\nb", settings, {}), "a\r\nb");
    }
    // Indexed by mode, so the order must follow the mode numbers.
    const QByteArray expected[] = {"x\r\ny\r\n", "x\ry\r", "x\ny\n", "x#y#", "xy"};
    for (int mode = 0; mode <= 4; ++mode) {
        settings.NumPadEnterKeyEmulation = mode;
        EXPECT_EQ(EnterKeyEmulation::EmulateNumPadEnterKey("x\x03y\x03", settings, {}),
                  expected[mode]);
    }
}

} // namespace
