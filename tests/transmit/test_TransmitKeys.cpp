/*
 * Drives the key rules from two tables, one for keys typed into a data view and one for keys typed
 * into the line field. A raw row starts as a Qt key event, is turned into a key code and then into
 * an outcome; a line row starts at the key code. Both begin with an open port, and the row's setup
 * then changes the context before the call. An outcome is an action plus bytes, and both are
 * compared, so actions that send nothing must also carry no bytes.
 */
#include "PrintQt.h"
#include "transmit/TransmitKeys.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using A = KeyOutcome::Action;
using Setup = std::function<void(KeyContext &)>;

// Baseline for both tables: the port is open and the other fields keep their defaults. A row
// therefore states only what differs.
KeyContext openRawPort()
{
    KeyContext context;
    context.portOpen = true;
    return context;
}

// One key event with its expected result; name doubles as the suffix of the test name.
struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text Qt would deliver with the event. Some Control rows leave it empty to show that the
    // code can come from the key alone.
    QString text;
    // May be empty, which leaves the baseline context unchanged.
    Setup setup;
    A action;
    QByteArray bytes;
};

// Without this, GoogleTest would print the raw bytes of the structure in its messages.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

// What a key typed into a data view does, from the Qt event to the bytes for the send path.
KeyOutcome typeIntoDataView(const KeyCase &c)
{
    KeyContext context = openRawPort();
    // Calling an empty std::function throws, so rows without a setup have to be skipped here.
    if (c.setup)
        c.setup(context);
    // A key without a code, such as F5, never reaches KeyPressed. The default outcome stands for
    // it, and the FunctionKeyHasNoCode row expects that to be LeaveToView with no bytes.
    const std::optional<QByteArray> code = TransmitKeys::keyCode(c.key, c.modifiers, c.text);
    if (!code)
        return KeyOutcome{};
    return TransmitKeys::KeyPressed(*code, KeyModifiers::fromQt(c.modifiers), context);
}

// Binds the row type to the parameterized test and holds no state of its own.
class RawKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(RawKeyTest, GivesTheBytesOnTheWire)
{
    const KeyOutcome out = typeIntoDataView(GetParam());
    EXPECT_EQ(out.action, GetParam().action);
    EXPECT_EQ(out.bytes, GetParam().bytes);
}

constexpr auto None = Qt::NoModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Keypad = Qt::KeypadModifier;

// The rows fix the modes for Return: 0 gives CR LF, 1 CR, 2 LF, 3 the custom bytes and 4 nothing.
Setup enterMode(int mode, const QByteArray &custom = {})
{
    // Captures by value, because custom may refer to a temporary that is gone when the row is run.
    return [=](KeyContext &c) {
        c.enter.EnterKeyEmulation = mode;
        c.enter.EnterKeyEmulationCustomSequence = custom;
    };
}

// The keypad Enter key has the same five modes in separate fields. The row that sets only the
// Return mode to 4 still expects CR LF from the keypad.
Setup numPadMode(int mode, const QByteArray &custom = {})
{
    return [=](KeyContext &c) {
        c.enter.NumPadEnterKeyEmulation = mode;
        c.enter.NumPadEnterKeyEmulationCustomSequence = custom;
    };
}

// Turns tab replacement on and sets its width. The rows expect a limit of 32, so 40 gives 32
// spaces, while 0 sends an empty byte string rather than a tab.
Setup tabSpaces(int spaces)
{
    return [=](KeyContext &c) {
        c.replaceTab = true;
        c.tabSpaces = spaces;
    };
}

// This and scrollKeys must stay above rawCases, which copies them while it is initialized; objects
// in one source file are initialized from top to bottom.
const Setup special = [](KeyContext &c) { c.emulateSpecialKeys = true; };
// Home, End and the page keys then stay with the view, even when special keys are emulated.
// Holding Control sends their code all the same.
const Setup scrollKeys = [](KeyContext &c) { c.useScrollKeys = true; };

// Shift, Alt or both on Return override the configured mode with CR, LF or CR LF, so Shift still
// sends CR in mode 4. Control turns a letter into its place in the alphabet, so D gives 04, but
// Control with Shift is left to the view as a shortcut. Send with no bytes differs from
// LeaveToView: the key is used up although nothing goes out. The last rows fix the order of the
// checks: scroll keys work with the port closed, and a running macro beeps even in line mode,
// ahead of the redirect.
const KeyCase rawCases[] = {
    {"Letter", Qt::Key_A, None, "a", {}, A::Send, "a"},
    {"ShiftedLetter", Qt::Key_A, Shift, "A", {}, A::Send, "A"},
    {"Digit", Qt::Key_5, None, "5", {}, A::Send, "5"},
    {"NonAsciiAsUtf8",
     Qt::Key_Adiaeresis,
     None,
     QString::fromUtf8("\xc3\xa4"),
     {},
     A::Send,
     "\xc3\xa4"},
    {"CtrlA", Qt::Key_A, Ctrl, "\x01", {}, A::Send, "\x01"},
    {"CtrlC", Qt::Key_C, Ctrl, "\x03", {}, A::Send, "\x03"},
    {"CtrlZ", Qt::Key_Z, Ctrl, "\x1a", {}, A::Send, "\x1a"},
    {"CtrlLetterWithoutEventText", Qt::Key_D, Ctrl, "", {}, A::Send, "\x04"},
    {"CtrlBracketIsEscape", Qt::Key_BracketLeft, Ctrl, "", {}, A::Send, "\x1b"},
    {"CtrlSpaceIsNul", Qt::Key_Space, Ctrl, "", {}, A::Send, QByteArray(1, '\0')},
    {"CtrlShiftLetterIsAShortcut", Qt::Key_C, Ctrl | Shift, "\x03", {}, A::LeaveToView, ""},
    {"FunctionKeyHasNoCode", Qt::Key_F5, None, "", {}, A::LeaveToView, ""},
    {"ReturnCrLf", Qt::Key_Return, None, "\r", enterMode(0), A::Send, "\r\n"},
    {"ReturnCr", Qt::Key_Return, None, "\r", enterMode(1), A::Send, "\r"},
    {"ReturnLf", Qt::Key_Return, None, "\r", enterMode(2), A::Send, "\n"},
    {"ReturnCustom", Qt::Key_Return, None, "\r", enterMode(3, "\x04\xff"), A::Send, "\x04\xff"},
    {"ReturnEmptyCustom", Qt::Key_Return, None, "\r", enterMode(3), A::Send, ""},
    {"ReturnNone", Qt::Key_Return, None, "\r", enterMode(4), A::Send, ""},
    {"ShiftReturnIsCr", Qt::Key_Return, Shift, "\r", enterMode(4), A::Send, "\r"},
    {"AltReturnIsLf", Qt::Key_Return, Alt, "\r", enterMode(0), A::Send, "\n"},
    {"ShiftAltReturnIsCrLf", Qt::Key_Return, Shift | Alt, "\r", enterMode(1), A::Send, "\r\n"},
    {"CtrlReturnIsBareCr", Qt::Key_Return, Ctrl, "\r", enterMode(0), A::Send, "\r"},
    {"KeypadEnterCrLf", Qt::Key_Enter, Keypad, "\r", numPadMode(0), A::Send, "\r\n"},
    {"KeypadEnterCr", Qt::Key_Enter, Keypad, "\r", numPadMode(1), A::Send, "\r"},
    {"KeypadEnterLf", Qt::Key_Enter, Keypad, "\r", numPadMode(2), A::Send, "\n"},
    {"KeypadEnterCustom", Qt::Key_Enter, Keypad, "\r", numPadMode(3, "\x1b\x0d"), A::Send,
     "\x1b\x0d"},
    {"KeypadEnterNone", Qt::Key_Enter, Keypad, "\r", numPadMode(4), A::Send, ""},
    {"KeypadEnterIgnoresReturnMode", Qt::Key_Enter, Keypad, "\r", enterMode(4), A::Send, "\r\n"},
    {"ShiftKeypadEnterIsCr", Qt::Key_Enter, Keypad | Shift, "\r", numPadMode(4), A::Send, "\r"},
    {"CtrlKeypadEnterIsEtx", Qt::Key_Enter, Keypad | Ctrl, "\r", numPadMode(0), A::Send, "\x03"},
    {"Tab", Qt::Key_Tab, None, "\t", {}, A::Send, "\t"},
    {"TabAsFourSpaces", Qt::Key_Tab, None, "\t", tabSpaces(4), A::Send, "    "},
    {"TabAtMost32Spaces", Qt::Key_Tab, None, "\t", tabSpaces(40), A::Send, QByteArray(32, ' ')},
    {"TabAsNoSpaces", Qt::Key_Tab, None, "\t", tabSpaces(0), A::Send, ""},
    {"CtrlTabAlsoReplaced", Qt::Key_Tab, Ctrl, "\t", tabSpaces(2), A::Send, "  "},
    {"Backspace", Qt::Key_Backspace, None, "\b", {}, A::Send, "\b"},
    {"Delete", Qt::Key_Delete, None, "\x7f", {}, A::Send, "\x7f"},
    {"CtrlDeleteIsBackspace", Qt::Key_Delete, Ctrl, "", {}, A::Send, "\b"},
    {"Escape", Qt::Key_Escape, None, "\x1b", {}, A::Send, "\x1b"},
    {"ArrowsRaw", Qt::Key_Left, None, "", {}, A::Send, "\x1c"},
    {"RightRaw", Qt::Key_Right, None, "", {}, A::Send, "\x1d"},
    {"UpRaw", Qt::Key_Up, None, "", {}, A::Send, "\x1e"},
    {"DownRaw", Qt::Key_Down, None, "", {}, A::Send, "\x1f"},
    {"UpEmulated", Qt::Key_Up, None, "", special, A::Send, "\x1b[A"},
    {"DownEmulated", Qt::Key_Down, None, "", special, A::Send, "\x1b[B"},
    {"RightEmulated", Qt::Key_Right, None, "", special, A::Send, "\x1b[C"},
    {"LeftEmulated", Qt::Key_Left, None, "", special, A::Send, "\x1b[D"},
    {"HomeEmulated", Qt::Key_Home, None, "", special, A::Send, "\x1b[H"},
    {"EndEmulated", Qt::Key_End, None, "", special, A::Send, "\x1b[F"},
    {"PageUpHasNoSequence", Qt::Key_PageUp, None, "", special, A::Send, "\x0b"},
    {"PageDownHasNoSequence", Qt::Key_PageDown, None, "", special, A::Send, "\x0c"},
    {"CtrlArrowBypassesEmulation", Qt::Key_Up, Ctrl, "", special, A::Send, "\x1e"},
    {"HomeScrolls", Qt::Key_Home, None, "", scrollKeys, A::LeaveToView, ""},
    {"PageDownScrollsEvenEmulated", Qt::Key_PageDown, None, "",
     [](KeyContext &c) { c.useScrollKeys = c.emulateSpecialKeys = true; }, A::LeaveToView, ""},
    {"CtrlHomeSendsDespiteScrolling", Qt::Key_Home, Ctrl, "", scrollKeys, A::Send, "\x01"},
    {"CtrlPageUpSendsDespiteScrolling", Qt::Key_PageUp, Ctrl, "", scrollKeys, A::Send, "\x0b"},
    {"ScrollKeyWithPortClosedScrolls", Qt::Key_End, None, "",
     [](KeyContext &c) { c.useScrollKeys = true, c.portOpen = false; }, A::LeaveToView, ""},
    {"PortClosedBeeps", Qt::Key_A, None, "a", [](KeyContext &c) { c.portOpen = false; }, A::Beep,
     ""},
    {"ServerWithoutClientBeeps", Qt::Key_A, None, "a",
     [](KeyContext &c) { c.tcpServerWaiting = true; }, A::Beep, ""},
    {"MacroRunningBeeps", Qt::Key_Return, None, "\r", [](KeyContext &c) { c.macroRunning = true; },
     A::Beep, ""},
    {"MacroRunningBeepsInLineMode", Qt::Key_A, None, "a",
     [](KeyContext &c) { c.macroRunning = true, c.terminalMode = 1; }, A::Beep, ""},
    {"FlowHaltBlocking", Qt::Key_A, None, "a",
     [](KeyContext &c) { c.flowHalted = c.blockKeystrokesWhileFlowHalted = true; }, A::Beep, ""},
    {"FlowHaltNotBlockingQueues", Qt::Key_A, None, "a", [](KeyContext &c) { c.flowHalted = true; },
     A::Send, "a"},
    {"LineModeRedirects", Qt::Key_A, None, "a", [](KeyContext &c) { c.terminalMode = 1; },
     A::ToLineMode, ""},
};

// Names each test after its row. GoogleTest requires these names to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, RawKeyTest, ::testing::ValuesIn(rawCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One key for the line field, given as a key code because this table skips the translation from Qt
// events.
struct LineCase
{
    const char *name;
    // The modifiers decide what 03 means: alone it is the keypad Enter and sends the line, with
    // Control it is Ctrl+C and goes out at once.
    QByteArray key;
    KeyModifiers modifiers;
    Setup setup;
    A action;
    QByteArray bytes;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineModeKeyTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LineModeKeyTest, HandlesTheLineField)
{
    const LineCase &c = GetParam();
    KeyContext context = openRawPort();
    // Set before the row's setup runs, so that a row could still change it.
    context.terminalMode = 1;
    if (c.setup)
        c.setup(context);
    // The last argument is the current content of the field. SendLine has to return it with the
    // line end added, "abc" and CR LF in mode 0.
    const KeyOutcome out = TransmitKeys::LineModeKeyPressed(c.key, c.modifiers, context, "abc");
    EXPECT_EQ(out.action, c.action);
    EXPECT_EQ(out.bytes, c.bytes);
}

const KeyModifiers noMods{};
const KeyModifiers ctrl{true, false, false};

// Return sends the whole field, control codes go out alone at once, and ordinary letters are left
// to the field for editing. Control together with Option does not count as Control, so such keys
// stay with the field, Return included. This function does not test for a running macro or halted
// flow, so those two rows still send the line. A closed port or a server without a client beeps,
// except that scroll keys pass.
const LineCase lineCases[] = {
    {"ReturnSendsLineCrLf", "\r", noMods, enterMode(0), A::SendLine, "abc\r\n"},
    {"ReturnSendsLineCr", "\r", noMods, enterMode(1), A::SendLine, "abc\r"},
    {"ReturnWithoutLineEnd", "\r", noMods, enterMode(4), A::SendLine, "abc"},
    {"ShiftReturnOverrides", "\r", {false, true, false}, enterMode(4), A::SendLine, "abc\r"},
    {"KeypadEnterSendsLine", "\x03", noMods, numPadMode(2), A::SendLine, "abc\n"},
    {"EscapeAtOnce", "\x1b", noMods, {}, A::Send, "\x1b"},
    {"CtrlCAtOnce", "\x03", ctrl, {}, A::Send, "\x03"},
    {"CtrlDeleteIsBackspace", "\x7f", ctrl, {}, A::Send, "\b"},
    {"CtrlReturnIsBareCr", "\r", ctrl, {}, A::Send, "\r"},
    {"CtrlAltLetterEdits", "x", {true, false, true}, {}, A::LeaveToView, ""},
    {"CtrlAltReturnIsNotReturn", "\r", {true, false, true}, {}, A::LeaveToView, ""},
    {"Up", "\x1e", noMods, {}, A::HistoryUp, ""},
    {"Down", "\x1f", noMods, {}, A::HistoryDown, ""},
    {"LetterEdits", "q", noMods, {}, A::LeaveToView, ""},
    {"MacroRunningStillSends", "\r", noMods, [](KeyContext &c) { c.macroRunning = true; },
     A::SendLine, "abc\r\n"},
    {"FlowHaltNotTested", "\r", noMods,
     [](KeyContext &c) { c.flowHalted = c.blockKeystrokesWhileFlowHalted = true; }, A::SendLine,
     "abc\r\n"},
    {"PortClosedBeepsOnLetters", "q", noMods, [](KeyContext &c) { c.portOpen = false; }, A::Beep,
     ""},
    {"ServerWithoutClientBeeps", "\r", noMods, [](KeyContext &c) { c.tcpServerWaiting = true; },
     A::Beep, ""},
    {"ScrollKeyPassesWithPortClosed", "\x0c", noMods,
     [](KeyContext &c) { c.useScrollKeys = true, c.portOpen = false; }, A::LeaveToView, ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, LineModeKeyTest, ::testing::ValuesIn(lineCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
