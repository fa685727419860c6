/*
 * Checks the text rules behind a send-string field and hex pasting. Edits pass through as an
 * EditState, a text with its caret, so each conversion is judged on both together. Hex text is
 * regrouped after each change, keys are sorted into actions by format and modifiers, and the text
 * finally becomes bytes with line ends and an optional terminator. The undo and paste tests cover
 * separate helpers that keep recent texts and decide whether a clipboard holds hex.
 */
#include "PrintQt.h"
#include "transmit/HexPaste.h"
#include "transmit/SendStringEntry.h"
#include "transmit/SendStringUndo.h"

#include <gtest/gtest.h>

namespace SendStringEntry {

// Sits in the namespace of EditState because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const EditState &s, std::ostream *os)
{
    ::PrintTo(s.text, os);
    *os << " caret " << s.caret;
}

} // namespace SendStringEntry

namespace {

using SendStringEntry::EditState;
using SendStringEntry::KeyAction;

// Types characters at the caret of a hex-format text area; the change handler regroups each time.
EditState typeHex(EditState state, const QString &keys)
{
    for (const QChar key : keys) {
        state.text.insert(state.caret, key);
        // The caret is moved past the new key before regrouping, which then shifts it with its
        // digit. Typing f at caret 1 of "12 34" gives "1f2 34" with caret 2, and regrouping turns
        // that into "1F 23 4" with caret 3.
        state = SendStringEntry::regroupHex(state.text, state.caret + 1);
    }
    return state;
}

TEST(SendStringHexTest, TypingRegroupsIntoPairs)
{
    EXPECT_EQ(typeHex({}, "12345"), (EditState{"12 34 5", 7}));
    EXPECT_EQ(typeHex({}, "abc"), (EditState{"AB C", 4}));
    // A space typed after a complete pair vanishes again, and the caret returns to the end of the
    // pair.
    EXPECT_EQ(typeHex({"12", 2}, " "), (EditState{"12", 2}));
    EXPECT_EQ(typeHex({"12 34", 1}, "f"), (EditState{"1F 23 4", 3}));
}

TEST(SendStringHexTest, RegroupCleansPastedAndEditedText)
{
    // The caret follows the digits before it, not its old column. In "12 4 5" it stands behind two
    // digits and stays at 3, in front of the joined pair 45. When no digit is left, as with "xyz",
    // it falls back to 0.
    const struct
    {
        QString text;
        int caret;
        EditState expected;
    } cases[] = {
        {"0x1F;2a", 7, {"01 F2 A", 7}}, // pasted: digits kept in order, the rest dropped
        {"12 4 5", 3, {"12 45", 3}},    // a digit deleted in the middle
        {"12g", 3, {"12 ", 3}},         // a pair followed by non-digits keeps its space
        {"  ab  ", 6, {"AB", 2}},       {"", 0, {"", 0}}, {"xyz", 2, {"", 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SendStringEntry::regroupHex(c.text, c.caret), c.expected);
    }
}

TEST(SendStringHexTest, KeysOfEachFormat)
{
    // The three flags are Control, Shift and Option, in that order.
    const KeyModifiers none{};
    const KeyModifiers shift{false, true, false};
    const KeyModifiers option{false, false, true};
    const KeyModifiers ctrl{true, false, false};
    // In hex format, digits, space, backspace and the codes 1C to 1F reach the field, and other
    // plain keys are swallowed. Modifiers change the outcome: Shift with 0D or 03 sends, Option
    // with either switches the format, and Control with 16 passes although it is no hex digit.
    // Plain format lets the same unmodified Return and Tab through, so the hex flag must be part
    // of each row.
    const struct
    {
        QByteArray key;
        KeyModifiers modifiers;
        bool hex;
        KeyAction expected;
    } cases[] = {
        {"a", none, true, KeyAction::Pass},
        {"F", none, true, KeyAction::Pass},
        {"0", none, true, KeyAction::Pass},
        {" ", none, true, KeyAction::Pass},
        {"\b", none, true, KeyAction::Pass},
        {"\x1c", none, true, KeyAction::Pass},
        {"\x1f", none, true, KeyAction::Pass},
        {"G", none, true, KeyAction::Swallow},
        {"\t", none, true, KeyAction::Swallow},
        {"\r", none, true, KeyAction::Swallow},
        {"\x03", none, true, KeyAction::Swallow},
        {"\x1b", none, true, KeyAction::Swallow},
        {"\x7f", none, true, KeyAction::Swallow},
        {"\x01", none, true, KeyAction::Swallow},
        {"\x0c", none, true, KeyAction::Swallow},
        {";", none, true, KeyAction::Swallow},
        {"\x16", ctrl, true, KeyAction::Pass},
        {"\r", shift, true, KeyAction::Send},
        {"\x03", shift, true, KeyAction::Send},
        {"\r", option, true, KeyAction::SwitchFormat},
        {"\r", none, false, KeyAction::Pass},
        {"G", none, false, KeyAction::Pass},
        {"\t", none, false, KeyAction::Pass},
        {"\r", shift, false, KeyAction::Send},
        {"\x03", option, false, KeyAction::SwitchFormat},
    };
    for (const auto &c : cases) {
        // The same key can appear under both formats with different results, so the trace names
        // the format too.
        SCOPED_TRACE(::testing::PrintToString(c.key) + (c.hex ? " hex" : " plain"));
        EXPECT_EQ(SendStringEntry::keyAction(c.key, c.modifiers, c.hex), c.expected);
    }
}

TEST(SendStringFormatTest, SwitchingConvertsTextAndMapsTheCaret)
{
    // Each character takes two digits and a space, so caret 1 of "abc" maps to 3. At the end of
    // the text there is no trailing space, so caret 2 of "Hi" maps to 5 rather than 6.
    EXPECT_EQ(SendStringEntry::switchToHex("Hi", 2), (EditState{"48 69", 5}));
    EXPECT_EQ(SendStringEntry::switchToPlain("48 69", 5), (EditState{"Hi", 2}));
    // A lone last digit counts as a whole byte, here 0. The expected text is joined from two parts
    // because a plain literal would stop at the NUL character.
    EXPECT_EQ(SendStringEntry::switchToPlain("48 69 0", 7),
              (EditState{QString("Hi") + QChar(0), 3}));
    EXPECT_EQ(SendStringEntry::switchToHex("abc", 1), (EditState{"61 62 63", 3}));
    EXPECT_EQ(SendStringEntry::switchToPlain("61 62 63", 3), (EditState{"abc", 1}));
    EXPECT_EQ(SendStringEntry::switchToHex("abc", 0), (EditState{"61 62 63", 0}));
    EXPECT_EQ(SendStringEntry::switchToHex("", 0), (EditState{"", 0}));
}

TEST(SendStringFormatTest, LineBreaksBecomeTheEnterSequence)
{
    EnterKeySettings enter;
    // Untouched settings and no modifiers turn the line break into CR LF, which shows as 0D 0A in
    // the hex text.
    const QByteArray data = SendStringEntry::GetSendData("a\nb", enter, {});
    EXPECT_EQ(SendStringEntry::switchToHex(data, 0).text, "61 0D 0A 62");
    // Option+Return switches under the Option override: line ends become LF.
    const QByteArray optioned = SendStringEntry::GetSendData("a\nb", enter, {false, false, true});
    EXPECT_EQ(SendStringEntry::switchToHex(optioned, 0).text, "61 0A 62");
}

TEST(SendStringSendTest, BytesHandedToTheTerminal)
{
    EnterKeySettings cr;
    // Mode 1 sends a bare CR, so the line break in "x\ny" becomes a single 0D.
    cr.EnterKeyEmulation = 1;
    // The terminator follows the text only when the flag is set, and then even after an empty
    // text. It is appended byte for byte, so FF stays one byte, while the text before it goes out
    // as UTF-8. The hex row "41 42 4" ends in the byte 04 from its single digit.
    const struct
    {
        QString text;
        bool hex;
        bool terminate;
        QByteArray termination;
        QByteArray expected;
    } cases[] = {
        {"", false, false, "\r\n", ""},
        {"", false, true, "\r\n", "\r\n"},
        {"0D 0A", true, false, {}, "\r\n"},
        {"41 42 4", true, false, {}, "AB\x04"},
        {"x\ny", false, true, "!", "x\ry!"},
        {QString::fromUtf8("\xc3\xa4"), false, true, "\xff", "\xc3\xa4\xff"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SendStringEntry::sendBytes(c.text, c.hex, cr, {}, c.terminate, c.termination),
                  c.expected);
    }
}

TEST(SendStringUndoTest, NineChangesCanBeUndoneInARow)
{
    SendStringUndo undo;
    for (int i = 1; i <= 12; ++i)
        undo.record(QString::number(i));
    // Only the newest ten texts, 3 to 12, are kept. The newest is the one on display, which leaves
    // nine to go back to: 11 down to 3.
    EXPECT_EQ(undo.entries().size(), 10);
    for (int shown = 11; shown >= 3; --shown) {
        const std::optional<QString> text = undo.undo();
        ASSERT_TRUE(text.has_value()) << shown;
        EXPECT_EQ(*text, QString::number(shown));
        undo.record(*text); // the text change records the restored text again
    }
    EXPECT_EQ(undo.undo(), std::nullopt);
}

TEST(SendStringUndoTest, UndoAfterTypingShowsTheTextBeforeTheLastKey)
{
    SendStringUndo undo;
    EXPECT_EQ(undo.undo(), std::nullopt); // right after a switch: nothing to undo
    for (const char *text : {"1", "12", "123"})
        undo.record(text);
    // The newest record is the text on display, so undo has to return the one before it.
    EXPECT_EQ(undo.undo(), std::optional<QString>("12"));
    undo.clear();
    EXPECT_TRUE(undo.entries().isEmpty());
}

TEST(HexPasteTest, HexIsDecodedOrdinaryTextSentAndMistypedHexRefused)
{
    using K = HexPaste::Kind;
    // Complete pairs are decoded, whatever white space stands between them. A wrong character
    // inside a pair, as in "41 4G 43", is refused with no bytes, so a typing slip is not sent as
    // text. An incomplete pair, as in "414" or "41 42 4", is sent as written. Text that is not
    // ASCII goes out as UTF-8, and white space alone gives nothing.
    const struct
    {
        QString clipboard;
        K kind;
        QByteArray bytes;
    } cases[] = {
        {"41 42 43", K::Bytes, "ABC"},
        {"41 42\r\n43\t44", K::Bytes, "ABCD"},
        {"0d0A", K::Bytes, "\r\n"},
        {"414", K::Text, "414"},
        {"zz", K::Text, "zz"},
        {"hi", K::Text, "hi"},
        {"Hello, world\r\n", K::Text, "Hello, world\r\n"},
        {"0x41", K::Text, "0x41"},
        {QString::fromUtf8("41\xc3\xa4"), K::Text, "41\xc3\xa4"},
        {"41 4G 43", K::Refused, ""},
        {"4G", K::Refused, ""},
        {"41 42 4", K::Text, "41 42 4"},
        {"", K::Nothing, ""},
        {"  \n", K::Nothing, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        const HexPaste paste = HexPaste::decode(c.clipboard);
        EXPECT_EQ(paste.kind, c.kind);
        EXPECT_EQ(paste.bytes, c.bytes);
    }
}

TEST(HexPasteTest, OtherViewsSendTheTextUnchanged)
{
    // With the flag false, the text stays whole, including its line break and the trailing 41 that
    // could be read as hex.
    const HexPaste text = HexPaste::forView("zz\r\n41", false);
    EXPECT_EQ(text.kind, HexPaste::Kind::Text);
    EXPECT_EQ(text.bytes, "zz\r\n41");
    EXPECT_EQ(HexPaste::forView("", false).kind, HexPaste::Kind::Nothing);
    EXPECT_EQ(HexPaste::forView("zz", true).kind, HexPaste::Kind::Text);
}

} // namespace
