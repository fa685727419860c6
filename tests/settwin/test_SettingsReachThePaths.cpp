// A setting in a file must change what the window does, not only what it writes back: each key
// here is read by the receive or the send path from a field of its own.
#include "TerminalFactory.h"

#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transmit/EnterKeyEmulation.h"
#include "transmit/TxSendSettings.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// The line serves twice: it is applied to the window and then searched for in the saved text. It
// must therefore be spelled exactly as the program writes it, spaces around the equals sign
// included.
struct PathCase
{
    const char *line;
    // Must be false on a fresh window and true after the line is applied, so a row has to use a
    // value that differs from the default.
    std::function<bool(winTerm &)> inEffect;
};

// Reaches the sender's own settings, not the core's. It dereferences txSender() unchecked, so the
// caller must first make sure that the sender exists.
TxSendSettings &sent(winTerm &w)
{
    return w.transmit().txSender()->settings;
}

// To add a row, read the field that the receive or send path itself uses; a probe of some other
// copy would pass even if the path never saw the setting.
const PathCase kCases[] = {
    {"EnableBell = true", [](winTerm &w) { return w.core().settings().rules.EnableBell; }},
    {"WrapPlainText = false", [](winTerm &w) { return !w.core().settings().view.WrapPlainText; }},
    {"HandleANSIFormatting = true",
     [](winTerm &w) { return w.core().settings().rules.HandleANSIFormatting; }},
    {"FilterASCIIescapeSequences = true",
     [](winTerm &w) { return w.core().settings().rules.FilterASCIIescapeSequences; }},
    {"IgnoreLineFeed = true", [](winTerm &w) { return w.core().settings().rules.IgnoreLineFeed; }},
    {"DirectRXtoTextDisplay = true",
     [](winTerm &w) { return w.core().settings().receive.DirectRXtoTextDisplay; }},
    {"LoopbackRXData = true",
     [](winTerm &w) { return w.core().settings().receive.LoopbackRXData; }},
    {"PlainTextEncoding = ISOLatin1",
     [](winTerm &w) { return w.core().settings().receive.PlainTextEncoding == "ISOLatin1"; }},
    {"ForwardSources = Untitled_7",
     [](winTerm &w) {
         // Compares the whole list, so a leftover or doubled source fails as well as a missing
         // one.
         return w.core().settings().forwarding.ForwardSources == QStringList{"Untitled_7"};
     }},
    {"KeywordFormat = Text=ERROR",
     [](winTerm &w) {
         // The size is tested first because a fresh window has no rules, and reading element 0 of
         // an empty list would be out of range.
         return w.core().settings().receive.KeywordFormats.size() == 1 &&
                w.core().settings().receive.KeywordFormats[0].Text == "ERROR";
     }},
    {"CaptureLabelRXTX = true",
     [](winTerm &w) { return w.core().settings().capture.CaptureLabelRXTX; }},
    {"RXDataTimeStampWaitForEOL = true",
     [](winTerm &w) { return w.core().settings().stamps.RXDataTimeStampWaitForEOL; }},
    {"RXDataTimeStampTerminationString = 0A",
     [](winTerm &w) {
         // The file gives the bytes in hexadecimal and the field holds them decoded: the text 0A
         // becomes one line feed, as 0D becomes a carriage return for TXLineDelayChars.
         return w.core().settings().stamps.RXDataTimeStampTerminationString == "\n";
     }},
    {"LocalEcho = true", [](winTerm &w) { return sent(w).LocalEcho; }},
    {"CaptureLocalEcho = true",
     [](winTerm &w) { return w.core().settings().capture.CaptureLocalEcho; }},
    {"TXPacketSize = 64", [](winTerm &w) { return sent(w).TXPacketSize == 64; }},
    {"TXCharDelayEnabled = true", [](winTerm &w) { return sent(w).pacing.charDelayEnabled; }},
    {"TXCharDelay = 1500", [](winTerm &w) { return sent(w).pacing.charDelay == 1500; }},
    {"TXLineDelayChars = 0D", [](winTerm &w) { return sent(w).pacing.lineDelayChars == "\r"; }},
    {"TXPacketDelay = 2500", [](winTerm &w) { return sent(w).pacing.packetDelay == 2500; }},
    {"WaitForRemoteEcho = true", [](winTerm &w) { return sent(w).pacing.waitForRemoteEcho; }},
    {"TerminationString = 0A", [](winTerm &w) { return sent(w).TerminationString == "\n"; }},
    {"ReplaceTAB = true", [](winTerm &w) { return sent(w).ReplaceTab; }},
    {"EmulateSpecialKeys = true", [](winTerm &w) { return sent(w).EmulateSpecialKeys; }},
};

} // namespace

TEST(SettingsReachThePaths, EachLoadedKeyChangesTheFieldItsPathReads)
{
    TerminalFactory factory;
    for (const PathCase &c : kCases) {
        // A new window for each row keeps an earlier row's setting from making a later one look
        // effective.
        winTerm *window = factory.open();
        ASSERT_NE(window->transmit().txSender(), nullptr);
        // Without this check a row whose value equals the default would pass even if loading did
        // nothing.
        EXPECT_FALSE(c.inEffect(*window)) << c.line << " already in effect on a fresh window";
        window->ApplySettings(QString::fromLatin1(c.line) + QLatin1Char('\n'));
        EXPECT_TRUE(c.inEffect(*window)) << c.line;
        // Saving writes what the window does.
        EXPECT_TRUE(window->RetrieveSettings(true, true).contains(QString::fromLatin1(c.line)))
            << c.line;
    }
}

TEST(SettingsReachThePaths, EnterKeyModesAndABadKeywordRule)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    // KeywordFormat may be repeated, and each valid line adds one rule in file order. Three lines
    // go in here and the second drops out, so OK is at 0 and WARN moves up to 1.
    window->ApplySettings(QStringLiteral("EnterKeyEmulation = LF\n"
                                         "NumPadEnterKeyEmulation = CR\n"
                                         "KeywordFormat = Text=OK\n"
                                         "KeywordFormat = Text=BAD\tColor=red\n"
                                         "KeywordFormat = Text=WARN\n"));
    // The reference points into the live sender, so it shows what typing would use and not a copy
    // taken at loading.
    const EnterKeySettings &enter = window->transmit().txSender()->settings.enter;
    EXPECT_EQ(enter.EnterKeyEmulation, int(EnterKeyEmulation::LF));
    EXPECT_EQ(enter.NumPadEnterKeyEmulation, int(EnterKeyEmulation::CR));
    // A rule with a bad colour is left out; the others stay.
    ASSERT_EQ(window->core().settings().receive.KeywordFormats.size(), 2);
    EXPECT_EQ(window->core().settings().receive.KeywordFormats[0].Text, "OK");
    EXPECT_EQ(window->core().settings().receive.KeywordFormats[1].Text, "WARN");
    // Factory text puts every path back to its defaults.
    window->ApplySettings(QString());
    // Applying a text is no overlay on the previous one: keys that it does not name return to
    // their defaults, so the two rules vanish and Enter goes from LF back to CRLF.
    EXPECT_TRUE(window->core().settings().receive.KeywordFormats.isEmpty());
    EXPECT_EQ(window->transmit().txSender()->settings.enter.EnterKeyEmulation,
              int(EnterKeyEmulation::CRLF));
}
