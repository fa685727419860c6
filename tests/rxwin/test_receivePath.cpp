/*
 * Sends bytes through a terminal window's receive path and compares what ends up in the ring
 * buffer, the counters, the flow flags and the text view. Input enters through the harness's feed,
 * through Receive, or, for the view alone, through AppendTextData. The view is either redrawn from
 * the ring buffer or, with DirectRXtoTextDisplay on, appended to block by block, and several
 * behaviours are tested both ways. Settings take effect as data arrives, so a test changes them
 * before the bytes they should affect.
 */
#include "ReceiveWindowHarness.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/KeywordFormatSet.h"
#include "receive/ReceiveRules.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QDir>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Lines of 17 bytes, each with a number of its own, so a lost, doubled or swapped piece changes
// the text. Blocks of 1000 or 333 bytes are no multiple of 17, so cuts between feeds fall inside
// lines.
QByteArray numberedLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i).rightJustified(5, '0') + " abcdefghij\n";
    return out;
}

TEST(ReceivePath, PtyBytesAppearInOrderThroughFullRedraw)
{
    ReceiveWindowHarness h;
    ASSERT_TRUE(h.window()->core().link().PortOpen);
    const QByteArray data = numberedLines(300);
    for (qsizetype at = 0; at < data.size(); at += 1000)
        ASSERT_TRUE(h.feed(data.mid(at, 1000)));
    EXPECT_EQ(h.window()->core().counters().ByteCountRX, quint64(data.size()));
    EXPECT_EQ(h.window()->core().RXBuffer()->Data(), data);
    EXPECT_EQ(h.shownText(), QString::fromLatin1(data));
}

TEST(ReceivePath, PtyBytesAppearInOrderThroughDirectDisplay)
{
    ReceiveWindowHarness h;
    h.window()->core().settings().receive.DirectRXtoTextDisplay = true;
    const QByteArray data = numberedLines(200);
    for (qsizetype at = 0; at < data.size(); at += 333)
        ASSERT_TRUE(h.feed(data.mid(at, 333)));
    EXPECT_EQ(h.shownText(), QString::fromLatin1(data));
}

TEST(ReceivePath, DirectDisplayTrimsToTheBufferSizeAtTwiceIt)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    w->core().settings().receive.RXBufferSize = 1000;
    w->dataViews().AppendTextData(QByteArray(1500, 'a'));
    w->dataViews().AppendTextData(QByteArray(300, 'b')); // 1800 in all: under twice the size
    EXPECT_EQ(h.shownText().size(), 1800);
    w->dataViews().AppendTextData(QByteArray(600, 'c')); // 2400: cut back to 1000
    // The newest 1000 of 2400 characters stay: all 600 c, all 300 b and the last 100 of the 1500
    // a.
    EXPECT_EQ(h.shownText(), QString(100, 'a') + QString(300, 'b') + QString(600, 'c'));
    w->dataViews().AppendTextData(
        QByteArray(2500, 'd')); // a block larger than the size is shown whole
    EXPECT_EQ(h.shownText(), QString(2500, 'd'));
}

TEST(ReceivePath, SplitMultiByteCharacterIsShownWhole)
{
    ReceiveWindowHarness h;
    h.window()->core().settings().receive.DirectRXtoTextDisplay = true;
    h.window()->core().settings().rules.RemoveHighBit = false;
    const QByteArray euro("\xe2\x82\xac");
    // The character is cut after its first byte; the direct display has to keep that byte until
    // the other two arrive, instead of decoding each block by itself.
    ASSERT_TRUE(h.feed("x" + euro.left(1)));
    ASSERT_TRUE(h.feed(euro.mid(1) + "y"));
    EXPECT_EQ(h.shownText(), QString::fromUtf8("x\xe2\x82\xacy"));
}

struct ChainCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    std::function<void(winTerm &)> setUp;
    QByteArray block;
    QByteArray buffer; // the ring buffer afterwards
};

class ReceiveChain : public testing::TestWithParam<ChainCase>
{
};

TEST_P(ReceiveChain, RingBufferHoldsWhatTheChainLeaves)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().RXBuffer()->Append("old");
    GetParam().setUp(*w);
    w->receive().Receive(GetParam().block);
    EXPECT_EQ(w->core().RXBuffer()->Data(), GetParam().buffer);
    // The counter takes the bytes as they came in, not what the chain stores: FormFeedClears
    // counts 5 though 2 remain, ColourResetAfterEcho counts 1 though 5 are added.
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(GetParam().block.size()));
}

// The literals are split after \x0c because a hex escape takes in all hex digits that follow it;
// unsplit, the C and D would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiveChain,
    testing::Values(ChainCase{"Plain", [](winTerm &) {}, "abc", "oldabc"},
                    ChainCase{"FormFeedClears",
                              [](winTerm &w) { w.core().settings().rules.EnableFormFeed = true; },
                              "AB\x0c"
                              "CD",
                              "CD"},
                    ChainCase{"FormFeedOffKeeps", [](winTerm &) {},
                              "AB\x0c"
                              "CD",
                              "oldAB\x0c"
                              "CD"},
                    ChainCase{"EscClearKeepsAfterLast",
                              [](winTerm &w) { w.core().settings().rules.HandleEscClear = true; },
                              "a\x1b[2Jb\x1b[2Jc", "c"},
                    ChainCase{"ClearAtEndLeavesEmpty",
                              [](winTerm &w) { w.core().settings().rules.EnableFormFeed = true; },
                              "xy\x0c", ""},
                    ChainCase{"ColourResetAfterEcho",
                              [](winTerm &w) {
                                  // Both settings and the flag together stand for a coloured echo
                                  // still in effect, so the 4-byte reset goes in ahead of the
                                  // received "r".
                                  w.core().settings().view.ColorizeLocalEcho =
                                      w.core().settings().rules.HandleANSIFormatting = true;
                                  w.core().flow().LocalEchoIsActive = true;
                              },
                              "r", "old\x1b[0mr"}),
    [](const testing::TestParamInfo<ChainCase> &info) { return info.param.name; });

TEST(ReceivePath, FormFeedClearsTheViewUnlessAnEndCodeHoldsIt)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().rules.EnableFormFeed = true;
    w->receive().Receive("first");
    EXPECT_EQ(h.shownText(), "first");
    w->receive().Receive("A\x0c"
                         "B");
    EXPECT_EQ(h.shownText(), "B");
    // From here the view waits for 0x04. The form feed still empties the ring buffer, which is why
    // "C" is missing from it at the end, while "D", "E" and the end code itself are kept.
    w->core().settings().rules.EnableEOT = true;
    w->receive().Receive("C\x0c"
                         "D");
    EXPECT_EQ(h.shownText(), "B"); // left until the next update
    w->receive().Receive("E\x04");
    EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray("DE\x04"));
}

TEST(ReceivePath, EndOfTransmissionGatesTheRedraw)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().rules.EnableEOT = true;
    w->core().settings().rules.ConvertNonPrint = false;
    w->receive().Receive("abc");
    EXPECT_EQ(h.shownText(), "");
    w->receive().Receive("d\x04");
    // Only the start is compared, which leaves open how the view shows the 0x04 byte itself. "abc"
    // comes from the earlier block, so the redraw covers what had waited.
    EXPECT_TRUE(h.shownText().startsWith("abcd"));
}

TEST(ReceivePath, ClosedPortDropsInjectedTextAndKeepsTheFlag)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().link().PortOpen = false;
    w->receive().Receive("lost");
    EXPECT_TRUE(w->core().flow().RXDataAvailable);
    EXPECT_EQ(w->core().RXBuffer()->DataLength(), 0);
}

TEST(ReceivePath, ReceivedXoffAndXonHaltAndReleaseTransmission)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().connection.FlowControlXON = true;
    ASSERT_TRUE(h.feed("a\x13"));
    EXPECT_TRUE(w->core().flow().TxFlowHaltedXOFF);
    EXPECT_TRUE(w->core().flow().XOFFactive);
    // Set by hand so that the XON has something to clear; otherwise the later check could hold
    // even if the release did nothing.
    w->core().flow().TxDataWaiting = true;
    ASSERT_TRUE(h.feed("b\x11"));
    EXPECT_FALSE(w->core().flow().TxFlowHaltedXOFF);
    EXPECT_FALSE(w->core().flow().TxDataWaiting);
    ASSERT_TRUE(h.feed("\x11\x13")); // only the last flow byte of a block counts
    EXPECT_TRUE(w->core().flow().TxFlowHaltedXOFF);
}

TEST(ReceivePath, PauseHoldsDirectDisplayUntilResume)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    w->receive().Receive("a");
    w->setPauseDisplay(true);
    for (const char *block : {"b", "c", "d"})
        w->receive().Receive(block);
    EXPECT_EQ(h.shownText(), "a");
    w->setPauseDisplay(false);
    EXPECT_EQ(h.shownText(), "abcd");
    // The store must be empty after the resume, or the next one would show "bcd" a second time.
    EXPECT_TRUE(w->core().rx().tempRXdataStorage.isEmpty());
}

TEST(ReceivePath, AFloodDuringAPauseIsHeldOnlyUpToItsLimit)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    w->core().settings().receive.RXBufferSize = 1000;
    const qsizetype limit =
        ReceiveRules::pauseStoreLimit(w->core().settings().receive.RXBufferSize);
    w->receive().Receive("before\n");
    w->setPauseDisplay(true);
    QByteArray last;
    // Runs until the blocks together exceed the limit, whatever it is: with a limit of 4 MiB, i
    // would go from 0 to 4 and five blocks would be sent.
    for (int i = 0; i * qsizetype(1 << 20) <= limit; ++i) {
        last = QByteArray(1 << 20, char('a' + i % 26)) + "\xE2\x82"; // a cut character
        w->receive().Receive(last);
        EXPECT_LE(w->core().rx().tempRXdataStorage.size(), limit);
    }
    EXPECT_EQ(h.shownText(), "before\n") << "the view stays as it was while paused";
    w->setPauseDisplay(false);
    // The ring buffer's end, as the full redraw shows it; the store is gone.
    EXPECT_TRUE(w->core().rx().tempRXdataStorage.isEmpty());
    const QString shown = h.shownText();
    // The buffer ends with the first two bytes of an unfinished character, which the view does not
    // show; chopped(2) drops them, and what is left is plain ASCII letters.
    EXPECT_EQ(shown, QString::fromLatin1(w->core().RXBuffer()->Data().chopped(2)));
    EXPECT_FALSE(shown.contains(QChar(last.at(0) - 1))) << "only the end of the flood";
    // The direct display goes on after it, with no half character left from before.
    w->receive().Receive("\xE2\x82\xAC end");
    EXPECT_TRUE(h.shownText().endsWith(QString::fromUtf8("\xE2\x82\xAC end")));
    // A later pause holds again.
    w->setPauseDisplay(true);
    w->receive().Receive("held");
    EXPECT_EQ(w->core().rx().tempRXdataStorage, "held");
    w->setPauseDisplay(false);
    EXPECT_TRUE(h.shownText().endsWith("held"));
}

TEST(ReceivePath, PauseHoldsFullRedrawUntilResume)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->setPauseDisplay(true);
    w->receive().Receive("abc");
    EXPECT_EQ(h.shownText(), "");
    w->setPauseDisplay(false);
    EXPECT_EQ(h.shownText(), "abc");
}

TEST(ReceivePath, FullRedrawKeepsTheSelection)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->receive().Receive("hello world");
    QTextCursor cursor(w->dataViews().txtData()->document());
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    // The cursor made above is separate from the view's own, so the selection reaches the view
    // only through this call.
    w->dataViews().txtData()->setTextCursor(cursor);
    w->receive().Receive("!");
    EXPECT_EQ(w->dataViews().txtData()->textCursor().selectedText(), "llo");
}

TEST(ReceivePath, AnsiStyleIsCarriedAcrossDirectBlocks)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    w->core().settings().rules.HandleANSIFormatting = true;
    // Joined, the pieces read ESC[1;31m, bold and red, then ESC[0m, which resets both; neither is
    // complete within one block.
    w->receive().Receive("\x1b[1");        // a sequence split between reads
    w->receive().Receive(";31mred\x1b[0"); // its end and the start of another
    w->receive().Receive("mplain");
    EXPECT_EQ(h.shownText(), "redplain");
    QTextCursor cursor(w->dataViews().txtData()->document());
    // charFormat() gives the format of the character before the cursor: position 2 looks at the
    // "e" of "red", position 5 at the "l" of "plain".
    cursor.setPosition(2);
    EXPECT_TRUE(cursor.charFormat().fontWeight() > QFont::Normal);
    cursor.setPosition(5);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
}

TEST(ReceivePath, KeywordRulesHighlightTheVisibleText)
{
    for (bool direct : {false, true}) {
        ReceiveWindowHarness h;
        winTerm *w = h.window();
        w->core().settings().receive.DirectRXtoTextDisplay = direct;
        w->core().settings().receive.UseKeywordFormatting = true;
        KeywordFormatSet error;
        error.Text = "err";
        error.TextColor = QColor(200, 0, 0);
        error.Bold = true;
        KeywordFormatSet line;
        line.Text = "WARN";
        line.CaseSensitive = true;
        line.FormatLine = true;
        line.Underline = true;
        w->core().settings().receive.KeywordFormats = {error, line};
        w->receive().Receive("ok ERR x\nwarn WARN rest\n");
        QTextCursor cursor(w->dataViews().txtData()->document());
        cursor.setPosition(4); // inside "ERR": case does not matter
        EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 0, 0)) << direct;
        EXPECT_GT(cursor.charFormat().fontWeight(), QFont::Normal);
        // The word stands on the same line as the matching "WARN", so it also shows that
        // FormatLine starts at the match and leaves the text before it alone.
        cursor.setPosition(11); // "warn": this rule minds the case
        EXPECT_FALSE(cursor.charFormat().fontUnderline());
        cursor.setPosition(20); // from "WARN" to the end of its line
        EXPECT_TRUE(cursor.charFormat().fontUnderline());
        // A picture for looking at by eye; the result of save() is ignored, so a failed write does
        // not fail the test.
        w->grab().save(QDir::temp().filePath(direct ? "brenvale-keywords-direct.png"
                                                    : "brenvale-keywords.png"));
    }
}

TEST(ReceivePath, LocalEchoColourAndItsReset)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().view.ColorizeLocalEcho = w->core().settings().rules.HandleANSIFormatting =
        w->core().settings().rules.EnableBackspace = true;
    w->receive().DoLocalEcho("\b"); // a lone backspace carries no colour
    EXPECT_FALSE(w->core().flow().LocalEchoIsActive);
    // The first coloured echo writes ESC[99m and the second adds none; likewise only the first
    // received block writes the reset, so the buffer holds one of each around "kl".
    w->receive().DoLocalEcho("k");
    w->receive().DoLocalEcho("l");
    w->receive().Receive("r");
    w->receive().Receive("s");
    EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray("\b\x1b[99mkl\x1b[0mrs"));
    EXPECT_FALSE(w->core().flow().LocalEchoIsActive);
}

TEST(ReceivePath, LoopBackSendsTheBlockOnceUnchanged)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.LoopbackRXData = true;
    ASSERT_TRUE(h.feed("ping\x01"));
    QByteArray back;
    h.tickUntil([&] {
        // The block may come back in pieces, so each read asks only for what is still due: after 3
        // of the 5 bytes, for 2 more.
        back += h.pty().readMaster(5 - back.size(), 20);
        return back.size() >= 5;
    });
    EXPECT_EQ(back, QByteArray("ping\x01"));
}

} // namespace
