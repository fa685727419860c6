/*
 * Follows macro text on its way to the steps that are run: each parsed part becomes one step with
 * its argument read and its escapes expanded. wrap puts data between a prefix and a postfix macro
 * without reading the data as macro text. AutoMacroWrap finds those two macros by label and gives
 * the program together with a caption for the run.
 */
#include "PrintQt.h"
#include "transmit/AutoMacroWrap.h"
#include "transmit/MacroProgram.h"

#include <gtest/gtest.h>

namespace {

using K = MacroStep::Kind;

// Builds an expected step. Steps are compared as a whole, so a field that a kind does not use has
// to keep the default given here.
MacroStep step(K kind, double seconds = 0.0, bool on = false, const QByteArray &bytes = {})
{
    MacroStep s;
    s.kind = kind;
    s.seconds = seconds;
    s.on = on;
    s.bytes = bytes;
    return s;
}

MacroStep sendStep(const QByteArray &bytes)
{
    return MacroStep::send(bytes);
}

struct StepCase
{
    MacroPart::Types type;
    QByteArray value;
    MacroStep expected;
};

TEST(MacroProgramTest, EachPieceBecomesAStepWithItsArgumentRead)
{
    using T = MacroPart::Types;
    // An argument that cannot be read does not stop the macro: "ed5" waits 0 seconds, and "2x"
    // uses the leading 2. For RTS and DTR anything but "on" means off. Break has a kind of its own
    // for on and off, so its flag stays false, and any other word is read as seconds.
    const StepCase cases[] = {
        {T::Text, "AT\\r", sendStep("AT\r")},        {T::Text, "", sendStep("")},
        {T::Delay, "1.5", step(K::Wait, 1.5)},       {T::Delay, "ed5", step(K::Wait, 0.0)},
        {T::Delay, "2x", step(K::Wait, 2.0)},        {T::RTS, "on", step(K::SetRTS, 0, true)},
        {T::RTS, "ON", step(K::SetRTS, 0, true)},    {T::RTS, "off", step(K::SetRTS, 0, false)},
        {T::RTS, "yes", step(K::SetRTS, 0, false)},  {T::DTR, "On", step(K::SetDTR, 0, true)},
        {T::DTR, "", step(K::SetDTR, 0, false)},     {T::Break, "on", step(K::SetBreak)},
        {T::Break, "OFF", step(K::ClearBreak)},      {T::Break, "0.25", step(K::TimedBreak, 0.25)},
        {T::Break, "abc", step(K::TimedBreak, 0.0)},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.value.constData());
        EXPECT_EQ(MacroProgram::stepFor(MacroPart(c.type, c.value)), c.expected);
    }
}

TEST(MacroProgramTest, MicrosecondsAreNeverNegativeAndBounded)
{
    EXPECT_EQ(step(K::Wait, 0.5).microseconds(), 500000);
    EXPECT_EQ(step(K::Wait, -3).microseconds(), 0);
    // The limit is 366 days, that is 31,622,400 seconds. It has to apply before the conversion to
    // an integer, since 1e300 does not fit in a qint64.
    EXPECT_EQ(step(K::Wait, 1e300).microseconds(), qint64(366.0 * 24 * 3600 * 1e6));
}

TEST(MacroProgramTest, FromTextRunsThePiecesInOrder)
{
    const MacroProgram program = MacroProgram::fromText("<repeat 3>AT\\r<delay 2>ATZ\\r");
    // The repeat tag sets the count and leaves no step behind.
    EXPECT_EQ(program.repeatCount, 3);
    EXPECT_FALSE(program.runsUntilAborted());
    const QList<MacroStep> expected{sendStep("AT\r"), step(K::Wait, 2.0), sendStep("ATZ\r")};
    EXPECT_EQ(program.steps, expected);

    EXPECT_TRUE(MacroProgram::fromText("<repeat>").runsUntilAborted());
    EXPECT_TRUE(MacroProgram::fromText("").steps.isEmpty());
}

TEST(MacroProgramTest, WrappedDataIsSentAsItStands)
{
    const MacroProgram program =
        MacroProgram::wrap("<rts on>", "<delay 5>\\r<repeat 9>", "\\r\\n<rts off>");
    EXPECT_EQ(program.repeatCount, 1);
    // The tags in the data are sent as text, and its \r stays a backslash and an r. The \r\n of
    // the postfix is expanded and joins the data in one send. The empty first step is the empty
    // text before the first tag.
    const QList<MacroStep> expected{sendStep(""), step(K::SetRTS, 0, true),
                                    sendStep("<delay 5>\\r<repeat 9>\r\n"),
                                    step(K::SetRTS, 0, false)};
    EXPECT_EQ(program.steps, expected);
}

TEST(MacroProgramTest, WrappedDataJoinsTheNeighbouringTextWithoutFormingEscapes)
{
    // The prefix ends in an incomplete escape: the data must not complete it.
    EXPECT_EQ(MacroProgram::wrap("\\x4", "1", "").steps, QList<MacroStep>{sendStep("\\x41")});
    // The data's r must not turn the backslash before it into an escape, so both are sent as they
    // are, while the \r of the postfix becomes a real CR.
    EXPECT_EQ(MacroProgram::wrap("pre\\", "r", "\\r").steps,
              QList<MacroStep>{sendStep("pre\\r\r")});
    // A tag cannot be made of prefix and data either.
    EXPECT_EQ(MacroProgram::wrap("<delay", " 1>", "").steps,
              QList<MacroStep>{sendStep("<delay 1>")});
}

TEST(MacroProgramTest, WrapTakesTheRepeatTagFromPrefixThenPostfix)
{
    // When both macros have a repeat tag, that of the prefix counts.
    EXPECT_EQ(MacroProgram::wrap("<repeat 2>", "x", "<repeat 5>").repeatCount, 2);
    const MacroProgram fromPostfix = MacroProgram::wrap("", "x", "<repeat 4>!");
    EXPECT_EQ(fromPostfix.repeatCount, 4);
    EXPECT_EQ(fromPostfix.steps, QList<MacroStep>{sendStep("x!")});
    // A repeat tag in the data is plain text, so the count stays 1.
    EXPECT_EQ(MacroProgram::wrap("", "<repeat 7>", "").repeatCount, 1);
}

struct WrapCase
{
    QString prefix;
    QString postfix;
    QString label; // empty: no macro run, the data is queued plainly
};

TEST(AutoMacroWrapTest, LabelNamesTheMacrosThatWereFound)
{
    const QStringList macros{"P\\r\tPre", "\\n\tPost", "Bare"};
    // The label shows the names as they were asked for, not as stored: "pre" finds "Pre" but stays
    // "pre". A name that is not found is left out, and with neither found there is no request at
    // all.
    const WrapCase cases[] = {
        {"Pre", "Post", "Pre|<TXData>|Post"},
        {"pre", "", "pre|<TXData>"},
        {"", "POST", "<TXData>|POST"},
        {"Missing", "Post", "<TXData>|Post"},
        {"Bare", "", "Bare|<TXData>"},
        {"Missing", "", ""},
        {"", "", ""},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE((c.prefix + "/" + c.postfix).toStdString());
        const auto request = AutoMacroWrap::build(macros, c.prefix, c.postfix, "data");
        // Stops the test when the two disagree, as the label can be read just from a request that
        // exists.
        ASSERT_EQ(request.has_value(), !c.label.isEmpty());
        if (request) {
            EXPECT_EQ(request->label, c.label);
        }
    }
}

TEST(AutoMacroWrapTest, ProgramSendsPrefixDataAndPostfixTogether)
{
    const auto request =
        AutoMacroWrap::build({"P\\r\tPre", "<delay 0.5>\\n\tPost"}, "Pre", "Post", "a\\tb");
    ASSERT_TRUE(request.has_value());
    // The prefix and the data go out in one send, with the prefix's \r expanded and the data's \t
    // untouched. The delay opens the postfix, so the data takes the place of the empty text part
    // that would otherwise stand before it.
    const QList<MacroStep> expected{sendStep("P\ra\\tb"), step(K::Wait, 0.5), sendStep("\n")};
    EXPECT_EQ(request->program.steps, expected);
}

TEST(AutoMacroWrapTest, MacroTextIsEncodedAsUtf8)
{
    // One character of macro text can become several bytes: this one is sent as C3 A4, followed by
    // the x of the data.
    const auto request = AutoMacroWrap::build({QString::fromUtf8("\xc3\xa4\tUml")}, "Uml", "", "x");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->program.steps, QList<MacroStep>{sendStep("\xc3\xa4x")});
}

} // namespace
